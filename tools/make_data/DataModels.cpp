/*
 * Builds bid and job models on top of the test models, fills their rows from name and value lists,
 * and derives pricing models from measurement ones. measurementBid and measurementJob stamp the
 * program version and add what the data needs to the schemas; table, addRow and setValues then
 * fill the rows. pricingCopy comes last in that chain, since it rebuilds each kept table from a
 * filtered schema and drops whatever the name rule excludes. Models, tables and records act as
 * handles: a change made through a returned table or row shows up in the model it came from.
 */
#include "DataModels.h"

#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModelFile.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "TestModels.h"

#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>

namespace makedata {

namespace {

// The one rule for both table and field names. It expects a table name without its namespace,
// because the prefix is tested at the very start.
bool isMeasurementName(const QString &name)
{
    return name.startsWith(QLatin1String("JL_")) || name == ptnJobOptionPeriod;
}

// Fills the schema that the caller passed in, so it must be empty on entry.
void copyPricingSchema(const KDSTableSchema &from, KDSTableSchema into)
{
    for (int i = 0; i < from.fieldCount(); ++i) {
        const KDSFieldSchema field = from.field(i);
        // Skipping a nested table field here drops its whole row schema with it, so the recursion
        // below is reached just for kept fields.
        if (isMeasurementName(field.name()))
            continue;
        KDSFieldSchema copy = into.addField(field.name(), field.dataType(), field.kind());
        if (!field.masterTable().isEmpty())
            copy.setMasterTable(field.masterTable());
        if (!field.nullExpr().isEmpty())
            copy.setNullExpr(field.nullExpr());
        if (field.kind() == fkTable)
            copyPricingSchema(field.nestedSchema(), copy.nestedSchema());
    }
    into.setPrimaryKey(from.primaryKey());
    for (const QString &index : from.indexFields())
        into.addIndexField(index);
}

} // namespace

KDSModel measurementBid()
{
    KDSModel model = tkwtest::bidModel();
    model.setVersion(c_sPRXProgramVersion);
    return model;
}

KDSModel measurementJob()
{
    KDSModel model = tkwtest::jobModel();
    model.setVersion(c_sPRXProgramVersion);
    // per-period rows of a resource: the row's id is the period's id
    tkwtest::addNestedTable(table(model, ptnResource).schema(), QStringLiteral("JL_CalcPeriodDataDetail"),
                            QStringLiteral("ID:i Quantity:f JL_CurPeriodMarketRate:f"));
    tkwtest::addTable(model.getBusinessDB(), ptnGrossRateTypeDict,
                      QStringLiteral("GrossRateTypeDictID:i Description:s Code:s RateFieldName:s AmountFieldName:s "
                                     "IsProtected:b UseType:i"));
    // These tables let addDayWork find its targets; in a job without them it adds nothing.
    addConversionTables(model);
    return model;
}

// ---- What the conversion of a pricing project needs of the job model --------------------------------

void addConversionTables(const KDSModel &job)
{
    // day work, priced in the pricing project, with the contract twins the conversion copies it into
    KDSDatabase db = job.getBusinessDB();
    tkwtest::addTable(db, ptnDayWorkItemTitle,
                      QStringLiteral("DayWorkItemTitleID:i Description:s Amount:f JL_ContractAmount:f JL_IsProtected:b"));
    tkwtest::addTable(db, ptnDayWorkItem,
                      QStringLiteral("DayWorkItemID:i DayWorkItemTitleID:i>DayWorkItemTitle Description:s Quantity:f Rate:f "
                                     "Amount:f GrossRate:f GrossAmount:f JL_ContractQuantity:f JL_ContractAmount:f "
                                     "JL_ContractRate:f JL_ContractGrossRate:f JL_ContractGrossAmount:f JL_IsProtected:b"));
}

void addDictionaries(const KDSModel &bid)
{
    const auto add = [&bid](const QString &dictionary, std::initializer_list<const char *> descriptions) {
        // Numbering restarts for each dictionary and follows the list order, so Labour, Material
        // and Machine get 1, 2 and 3. Generated resources store these numbers as CostTypeID, so
        // reordering a list changes what they refer to.
        int id = 0;
        for (const char *description : descriptions)
            addRow(table(bid, dictionary), {{"id", ++id}, {"Description", QString::fromUtf8(description)}});
    };
    add(ptnCostTypeDict, {"Labour", "Material", "Machine"});
    add(ptnSupplyTypeDict, {"Bought by the contractor", "Supplied by the owner"});
    add(ptnJL_BalanceStyleDict, {"Balanced each period", "Balanced at completion"});
    add(ptnJC_CostSetType, {"Adjusted by price index", "Adjusted by price difference"});
}

KDSModel pricingCopy(const KDSModel &measurement)
{
    KDSModel pricing = KDSModel::create();
    pricing.setVersion(measurement.version());
    for (int d = 0; d < measurement.databaseCount(); ++d) {
        const KDSDatabase from = measurement.database(d);
        KDSDatabase into = pricing.addDatabase(from.name());
        for (int t = 0; t < from.tableCount(); ++t) {
            const KDSTable source = from.table(t);
            if (isMeasurementName(source.name()))
                continue;
            KDSTableSchema schema = KDSTableSchema::create();
            // The schema is completed before the table is made from it and before rows are copied
            // in.
            copyPricingSchema(source.schema(), schema);
            KDSTable target = into.addTable(schema, source.nameSpace(), source.name(), source.kind());
            for (int r = 0; r < source.recordCount(); ++r) {
                KDSRecord row = target.newRecord();
                row.assign(source.record(r));
                target.append(row);
            }
        }
    }
    return pricing;
}

// Applies the values in list order. An unknown field name throws at that point, leaving the values
// before it already set on the row.
void setValues(KDSRecord row, FieldValues values)
{
    for (const auto &value : values) {
        const QString name = QString::fromLatin1(value.first);
        // The lower-case name "id" is reserved for the record's own id and never looked up as a
        // field.
        if (name == QLatin1String("id")) {
            row.setID(value.second.toInt());
            continue;
        }
        KDSField field = row.findField(name);
        if (!field.isValid())
            throw KDSException(QStringLiteral("the table \"%1\" has no field \"%2\"").arg(row.table().fullName(), name));
        if (field.fieldKind() == fkExpression)
            field.setExpression(value.second.toString());
        else
            field.setValue(value.second);
    }
}

// Values are set before the append, so a misspelled field name throws without the half-filled row
// being appended.
KDSRecord addRow(KDSTable table, FieldValues values)
{
    KDSRecord row = table.newRecord();
    setValues(row, values);
    table.append(row);
    return row;
}

// Searches dbnBusinessDB alone. The model is const here, yet callers add rows through the returned
// handle.
KDSTable table(const KDSModel &model, const QString &fullName)
{
    const KDSTable found = model.findTable(dbnBusinessDB, fullName);
    if (found.isNull())
        throw KDSException(QStringLiteral("the model has no table \"%1\"").arg(fullName));
    return found;
}

KDSTable nested(const KDSRecord &row, const QString &field)
{
    return row.field(field).asTable();
}

QString numberText(double value)
{
    // Four fixed decimals guarantee a decimal point, so the pattern strips zeros of the fraction
    // and not of the whole part: 12.5 goes "12.5000" to "12.5", and 100 goes "100.0000" to "100".
    return QString::number(value, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

void writeModel(const KDSModel &model, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    KDSModelFile::save(model, path, KDSModelFile::Json);
}

} // namespace makedata
