/*
 * Copies the amounts of an upgraded job into their JL_Declare counterparts, then empties some of
 * the plain fields they came from. copyPeriodValuesToDeclareFields walks the tables that have
 * period rows, builds one field map per table and hands each record to
 * migrateRecordDeclaredValues. The order there matters: period rows are copied first, then the
 * record's own fields, and emptying comes after copying because both work on the same fields. The
 * old tables only tell which fields the file had; the values are read from the new model.
 */
#include "TKWDeclaredValueMigration.h"

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSIndexFiles.h"
#include "KDSRecordList.h"
#include "KDSNullExprDataFieldSchema.h"
#include "PRXMeasureItemUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "PRXSpecialNormItemUtils.h"
#include "TKWPeriodUtils.h"
#include "TKWUpgradeNames_p.h"

#include <QStringList>

using namespace tkwupgrade;

namespace {

const QString c_sDeclare = QStringLiteral("JL_Declare");
const QString c_sSummaryMacro = QStringLiteral("CZYSGRHJ");
const QString c_sDeclaredSummaryMacro = QStringLiteral("DL_CZYSGRHJ");
const QString c_sQuantityExpr = QStringLiteral("QuantityExpr");
const QString c_sQuantity = QStringLiteral("Quantity");
const QString c_sInputAmount = QStringLiteral("JL_InputAmount");
const QString c_sRate = QStringLiteral("Rate");
const QString c_sMeasureItemID = QStringLiteral("MeasureItemID");
const QString c_sNormItemType = QStringLiteral("NormItemType");
const QString c_sQuantityIsZero = QStringLiteral("QuantityIsZero");
const QString c_sDeclareQuantityPercent = QStringLiteral("JL_DeclareQuantityPercent");
const QString c_sDeclareQuantityCalcStyleID = QStringLiteral("JL_DeclareQuantityCalcStyleID");
constexpr int c_nCalcStyleByPercent = 3;
constexpr int c_nUnpricedNormType = 1000;

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Tests the full name, so a table with the same bare name in another namespace is no bill here.
// Step 5 of the migration tests the bare name instead.
bool isBillTable(const KDSTable &table)
{
    return same(table.fullName(), ptnFBFXBQItem) || same(table.fullName(), ptnCSXMMeasureItem);
}

bool schemaHas(const KDSTableSchema &schema, const QString &field)
{
    return !schema.isNull() && !schema.findFieldSchema(field).isNull();
}

// The new name contains the old one, so a text may pass through here only once: "CZYSGRHJ*2" gives
// "DL_CZYSGRHJ*2", and a second pass would give "DL_DL_CZYSGRHJ*2".
QString withDeclaredMacro(QString text)
{
    return text.replace(c_sSummaryMacro, c_sDeclaredSummaryMacro);
}

// Step 4, the bill's norm items: false when they are not all of type 1000 and all special.
bool normItemsLetClear(const KDSTable &bills, const KDSRecord &bill)
{
    // Norm items are sought in the bill table's own namespace and linked by a field named like the
    // bill's primary key. Without the table or the link nothing holds the clearing back, so the
    // answer is true.
    const KDSTable norms = bills.database().findTable(bills.nameSpace() + QLatin1Char(':') + ptnNormItem);
    const QString link = bills.schema().primaryKey();
    if (norms.isNull() || link.isEmpty() || !schemaHas(norms.schema(), link))
        return true;
    bool all1000 = true;
    bool allSpecial = true;
    // the templates index the norm items by their bill; without that index the walk reads them all
    const KDSIndexFile index = norms.indexFiles().find(link);
    // The unindexed list also holds rows of other bills, hence the id test in the loop.
    const KDSRecordList rows = index.isNull() ? norms.createRecordList(QString()) : index.lookup(bill.id());
    for (int i = 0; i < rows.count(); ++i) {
        const KDSRecord row = rows.record(i);
        if (row.asInteger(link) != bill.id())
            continue;
        if (!row.hasField(c_sNormItemType) || row.asInteger(c_sNormItemType) != c_nUnpricedNormType)
            all1000 = false;
        // One item that is not special settles the matter: the result is then true whatever the
        // types are, so the walk can stop.
        if (!PRXSpecialNormItemUtils::isSpecialNormItemItem(row, true)) {
            allSpecial = false;
            break;
        }
    }
    // A bill without norm items leaves both flags true and answers true. Two special items of
    // types 1000 and 1 answer false, so the bill keeps its expression; if one of them were not
    // special, or both were of type 1000, the answer would be true.
    return !(!all1000 && allSpecial);
}

// Step 4: whether the record's kind-4 field is emptied.
bool shouldClear(const KDSTable &table, const KDSRecord &record, const QString &field)
{
    // The tests below hold back QuantityExpr alone, so the other two fields are cleared in any
    // table once they arrive here as expressions.
    QStringList cleared{c_sQuantityExpr, QStringLiteral("JL_QuantityCalcStyleID"), QStringLiteral("JL_QuantityPercent")};
    bool flag = true;
    const bool isQuantityExpr = same(field, c_sQuantityExpr);
    if (same(table.fullName(), ptnCSXMNormItem) && isQuantityExpr) {
        const KDSTable measures = table.database().findTable(ptnCSXMMeasureItem);
        const KDSRecord measure = measures.isNull() || !record.hasField(c_sMeasureItemID)
                                      ? KDSRecord()
                                      : measures.locate(c_sMeasureItemID, record.value(c_sMeasureItemID));
        // an orphan norm item keeps its expression: nothing says it may go
        flag = !measure.isNull() && PRXMeasureItemUtils::isMesNormMeasureItem(measure);
    }
    // A measure bill must be quantifiable and must also pass the macro and norm item tests that
    // follow.
    if (same(table.fullName(), ptnCSXMMeasureItem) && isQuantityExpr)
        flag = flag && PRXMeasureItemUtils::isQuantifiableBill(record);
    if (isBillTable(table) && isQuantityExpr) {
        // An expression that uses the summary macro stays, whatever the norm items say.
        if (record.expression(field).contains(c_sSummaryMacro))
            flag = false;
        else if (!normItemsLetClear(table, record))
            flag = false;
    }
    // Rate is not in the list above, so day work items need an answer of their own.
    if (same(table.name(), ptnDayWorkItem) && same(field, c_sRate))
        return true;
    return flag && cleared.contains(field);
}

// The period column goes only where the period rows kept its values in their declared field.
void clearCopiedPeriodColumn(const KDSTable &periods, const QString &field)
{
    // Uses the period form of the name, as step 2 does when it copies the rows: JL_FBFXPercent is
    // looked for as JL_FBFXDeclarePercent.
    const QString declared = TKWDeclaredValueMigration::declaredName(field, true);
    if (!declared.isEmpty() && schemaHas(periods.schema(), declared))
        TKWDeclaredValueMigration::clearPeriodColumn(periods, field);
}

} // namespace

QString TKWDeclaredValueMigration::declaredName(const QString &field, bool isPeriodField)
{
    // Keeps a declared field from being declared again; callers take the empty result as the
    // signal to skip the field.
    if (field.contains(c_sDeclare))
        return QString();
    const QString fbfxPercent = QStringLiteral("JL_FBFXPercent");
    // Has to come before the general rule, which would turn JL_FBFXPercent into
    // JL_DeclareFBFXPercent, the form used for a record's own field.
    if (isPeriodField && field.contains(fbfxPercent))
        return QString(field).replace(fbfxPercent, QStringLiteral("JL_FBFXDeclarePercent"));
    // JL_InputAmount becomes JL_DeclareInputAmount.
    if (field.contains(QStringLiteral("JL_")))
        return QString(field).replace(QStringLiteral("JL_"), c_sDeclare);
    // Quantity becomes JL_DeclareQuantity.
    return c_sDeclare + field;
}

void TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(const KDSModel &oldModel, const KDSModel &newModel)
{
    if (newModel.databaseCount() == 0)
        return;
    const KDSDatabase newDb = newModel.database(0);
    // An old model without databases leads to null old tables, and migrateRecordDeclaredValues
    // then leaves the records as they are.
    const KDSDatabase oldDb = oldModel.databaseCount() > 0 ? oldModel.database(0) : KDSDatabase();
    for (int i = 0; i < newDb.tableCount(); ++i) {
        const KDSTable table = newDb.table(i);
        if (!schemaHas(table.schema(), fieldPeriodDetail()))
            continue;
        const KDSTable oldTable = oldDb.isNull() ? KDSTable() : oldDb.findTable(table.fullName());
        // The map depends on the schema alone, so one serves all records of the table.
        const FieldMap map = buildDeclareFieldMap(table);
        for (int r = 0; r < table.recordCount(); ++r)
            migrateRecordDeclaredValues(oldTable, table.record(r), map);
    }
}

TKWDeclaredValueMigration::FieldMap TKWDeclaredValueMigration::buildDeclareFieldMap(const KDSTable &newTable)
{
    FieldMap map;
    const KDSTableSchema schema = newTable.schema();
    const KDSFieldSchema periodField = schema.findFieldSchema(fieldPeriodDetail());
    if (periodField.isNull())
        return map;
    const KDSTableSchema periods = periodField.nestedSchema();
    for (int i = 0; i < periods.fieldCount(); ++i) {
        const QString field = periods.field(i).name();
        // The names come from the period schema, but the pair is meant for the table's own fields,
        // so the non-period form is asked for.
        const QString declared = declaredName(field, false);
        if (declared.isEmpty())
            continue;
        const KDSFieldSchema own = schema.findFieldSchema(field);
        if (own.isNull() || !schemaHas(schema, declared))
            continue;
        // A field of another kind stays out of the map and is therefore neither copied nor cleared
        // in step 3.
        if (own.kind() == fkData || own.kind() == fkExpression || own.kind() == fkNullExprData)
            map[field] = declared;
    }
    return map;
}

void TKWDeclaredValueMigration::migrateRecordDeclaredValues(const KDSTable &oldTable, KDSRecord record,
                                                           const FieldMap &map)
{
    if (oldTable.isNull() || oldTable.schema().isNull() || !record.hasField(fieldPeriodDetail()))
        return;
    const KDSTable periods = record.field(fieldPeriodDetail()).asTable();
    if (periods.isNull() || periods.recordCount() == 0)
        return;
    const KDSTable table = record.table();
    const bool isBill = isBillTable(table);

    // step 2: the period rows
    const KDSTableSchema periodSchema = periods.schema();
    for (int r = 0; r < periods.recordCount(); ++r) {
        KDSRecord row = periods.record(r);
        for (int f = 0; f < periodSchema.fieldCount(); ++f) {
            const QString field = periodSchema.field(f).name();
            const QString declared = declaredName(field, true);
            // Pairs are formed by name here, without the map, because the period rows can have a
            // pair that the record itself lacks.
            if (declared.isEmpty() || !row.hasField(field) || !row.hasField(declared))
                continue;
            const QString text = row.asString(field);
            // The declared quantity of a bill has to refer to the declared macro, so the text is
            // rewritten instead of copied as it is.
            if (isBill && same(field, c_sQuantityExpr) && text.contains(c_sSummaryMacro))
                row.field(declared).setAsString(withDeclaredMacro(text));
            else
                PRXShareKDSUtils::copyFieldValue(row.field(declared), row.field(field), true);
        }
    }

    // step 3: the record's own fields
    const KDSTable jlOption = record.model().findTable(dbnBusinessDB, ptnJL_Option);
    const QStringList otherDetails = TKWPeriodUtils::setNeedDealOtherItemDetailTable(jlOption);
    const KDSTableSchema oldSchema = oldTable.schema();
    for (const auto &pair : map) {
        const QString &name = pair.first;
        KDSField field = record.field(name);
        KDSField declared = record.field(pair.second);
        // A field the old table lacked is not copied, but the clearing in the switch below still
        // runs for it.
        if (schemaHas(oldSchema, name)) {
            // The two kinds decide the form of the copy. A declared field that is no expression
            // takes the value; a declared expression takes the text of a plain field as its
            // expression; between two expressions the formula itself is carried over, not its
            // result.
            if (declared.fieldKind() != fkExpression) {
                PRXShareKDSUtils::copyFieldValue(declared, field, true);
            } else if (field.fieldKind() != fkExpression) {
                declared.setExpression(field.asString());
            } else {
                QString expression = field.expression();
                if (isBill && same(name, c_sQuantityExpr) && expression.contains(c_sSummaryMacro))
                    expression = withDeclaredMacro(expression);
                declared.setExpression(expression);
            }
        }
        switch (field.fieldKind()) {
        case fkNullExprData: {
            const KDSNullExprDataFieldSchema nullSchema = field.schema().toNullExprSchema();
            // A null expression that names a JL_Declare field draws on declared values, so the
            // field's own data gives way to it.
            if (!nullSchema.isNull() && nullSchema.nullExpr().contains(c_sDeclare))
                field.setDataIsNull(true);
            break;
        }
        case fkData:
            // Limited to the tables that setNeedDealOtherItemDetailTable lists, matched by bare
            // name without regard to case.
            if (same(name, c_sInputAmount) && otherDetails.contains(table.name(), Qt::CaseInsensitive)) {
                field.setIsNull(true);
                clearCopiedPeriodColumn(periods, name);
            }
            if ((same(table.fullName(), ptnCSXMActualEstiItemTitle) || same(table.fullName(), ptnCSXMActualEstiItem))
                && same(name, c_sQuantity)) {
                field.setIsNull(true);
                clearCopiedPeriodColumn(periods, name);
            }
            break;
        case fkExpression:
            // shouldClear reads the field's expression, so it has to run before the field is set
            // null.
            if (shouldClear(table, record, name)) {
                field.setDataIsNull(true);
                field.setIsNull(true);
                clearCopiedPeriodColumn(periods, name);
            }
            break;
        default:
            break;
        }
    }

    // step 5: the period calculation styles of bill rows
    const KDSField owner = periods.ownerField();
    // An invalid owner field gives a null table, which skips step 5.
    const KDSTable ownerTable = owner.isValid() ? owner.record().table() : KDSTable();
    if (!ownerTable.isNull() && same(ownerTable.name(), ptnBQItem)) {
        for (int r = 0; r < periods.recordCount(); ++r) {
            KDSRecord row = periods.record(r);
            // Reads the declared percent after step 2 had its chance to fill it. With 80 there,
            // the percent field becomes 80 and both styles below become 3.
            if (row.hasField(fieldQuantityPercentExpr()) && row.hasField(c_sDeclareQuantityPercent))
                row.setValue(fieldQuantityPercentExpr(), row.asFloat(c_sDeclareQuantityPercent));
            if (row.hasField(c_sDeclareQuantityCalcStyleID) && row.hasField(fieldQuantityCalcStyleIDExpr())) {
                // Overwrites a style that step 2 may have copied, so that the plain and the
                // declared style of the row agree.
                row.setValue(c_sDeclareQuantityCalcStyleID, c_nCalcStyleByPercent);
                row.setValue(fieldQuantityCalcStyleIDExpr(), c_nCalcStyleByPercent);
            }
        }
    }

    // step 6: the zero-declaration flag
    if (isBill && record.hasField(c_sQuantityIsZero) && record.hasField(fieldDeclareQuantityIsZero()))
        record.setValue(fieldDeclareQuantityIsZero(), record.asBoolean(c_sQuantityIsZero));
}

void TKWDeclaredValueMigration::clearPeriodColumn(const KDSTable &periodTable, const QString &fieldName)
{
    // A missing column is no error: clearCopiedPeriodColumn checks for the declared field only.
    if (periodTable.isNull() || !schemaHas(periodTable.schema(), fieldName))
        return;
    for (int r = 0; r < periodTable.recordCount(); ++r)
        periodTable.record(r).setIsNull(fieldName, true);
}
