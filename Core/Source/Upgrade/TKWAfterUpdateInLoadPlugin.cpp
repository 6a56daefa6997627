/*
 * Reshapes a job file's old measurement data for the new model once the plain copy is done.
 * doAfterUpdate first moves period data into the detail rows, then cleans and completes those
 * rows, then fills fields that the old file did not have, and last migrates declared values. The
 * old model serves to tell the file's age, by the fields it lacks, and as the source of values;
 * changes go to the new model. Steps that initialise a new field run only when the old table
 * existed without it, so values saved by a later file are kept.
 */
#include "TKWAfterUpdateInLoadPlugin.h"

#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "PRXNormItemUtils.h"
#include "PRXShareQuantityUtils.h"
#include "TKWDeclareUtils_p.h"
#include "TKWDeclaredValueMigration.h"
#include "TKWJobUpdateServiceNames_p.h"
#include "TKWPeriodUtils.h"
#include "TKWUpgradeNames_p.h"
#include "VNOStrUtils.h"

#include <functional>

using namespace tkwupgrade;

namespace {

const QString c_sQDL = QStringLiteral("QDL");

// A copy of each before the loop: the names are kept by value in the step's order
QStringList periodTables(const KDSModel &newModel)
{
    QStringList tables = {ptnFBFXBQItemTitle, ptnFBFXBQItem, ptnFBFXNormItem, ptnFBFXLMMDetail,
                          ptnCSXMMeasureItemTitle, ptnCSXMMeasureItem, ptnCSXMNormItem, ptnCSXMLMMDetail,
                          ptnCSXMActualEstiItemTitle, ptnCSXMActualEstiItem, ptnOtherItemTitle, ptnOtherItem,
                          ptnDayWorkItemTitle, ptnDayWorkItem, ptnVisaAndCompensationSummary, ptnResource,
                          ptnSummary, ptnJL_Option};
    // The detail tables depend on the options of the new model, so they are asked for here and not
    // listed above.
    tables += TKWPeriodUtils::setNeedDealOtherItemDetailTable(businessTable(newModel, ptnJL_Option));
    return tables;
}

// The old table lacks the field the new one has: the file predates it
bool fieldIsNew(const KDSModel &oldModel, const KDSModel &newModel, const QString &table, const QString &field)
{
    KDSTable oldTable = businessTable(oldModel, table);
    // A missing old table gives false: without it nothing shows that the field is new, and the
    // initialisers leave the data alone.
    return !oldTable.isNull() && !schemaHas(oldTable, field) && schemaHas(businessTable(newModel, table), field);
}

// Writes the quantity expression of one period into each bill that has a row for it. Rows that
// already hold an expression are kept.
void fillPeriodQuantityExprsOf(const KDSTable &bills, int index)
{
    for (int r = 0; r < bills.recordCount(); ++r) {
        KDSRecord bill = bills.record(r);
        KDSTable periods = periodRows(bill, fieldPeriodDetail());
        KDSRecord row = periods.isNull() ? KDSRecord() : periods.findByID(index);
        if (row.isNull() || !row.hasField(pfnQuantity) || !row.hasField(fieldQuantityExpr())
            || !row.isNull(fieldQuantityExpr()))
            continue;
        // The expression is in the undivided unit while Quantity is in the bill's unit: with a
        // unit factor of 100 and a quantity of 2.5 the expression is 250.
        row.setExpression(fieldQuantityExpr(),
                          floatToStr(PRXShareQuantityUtils::getUnitFactor(bill) * row.asFloat(pfnQuantity)));
    }
}

} // namespace

TKWAfterUpdateInLoadPlugin::~TKWAfterUpdateInLoadPlugin() = default;

void TKWAfterUpdateInLoadPlugin::doAfterUpdate(KDSModel oldModel, KDSModel newModel, int)
{
    // Has to come first, since the next two steps work on the period detail rows that this one
    // fills.
    moveOldPeriodDataToDetails(oldModel, newModel);
    removePeriodRowZero(newModel);
    fillPeriodQuantityExprs(newModel);
    initContractOrgRates(oldModel, newModel);
    initNewPercentQuantityMode(oldModel, newModel);
    rebuildZeroQuantityNormExprs(newModel, ptnFBFXNormItem);
    rebuildZeroQuantityNormExprs(newModel, ptnCSXMNormItem);
    migrateDeclaredValues(oldModel, newModel);
}

void TKWAfterUpdateInLoadPlugin::moveOldPeriodDataToDetails(KDSModel oldModel, KDSModel newModel)
{
    for (const QString &table : periodTables(newModel))
        TKWPeriodUtils::updatePeriodDataToPeriodDetail(newModel, oldModel, table);
}

void TKWAfterUpdateInLoadPlugin::removePeriodRowZero(KDSModel newModel)
{
    for (const QString &name : {ptnFBFXBQItem, ptnDayWorkItemTitle, ptnSummary, ptnCSXMMeasureItem}) {
        KDSTable table = businessTable(newModel, name);
        for (int r = 0; !table.isNull() && r < table.recordCount(); ++r) {
            KDSTable periods = periodRows(table.record(r), fieldPeriodDetail());
            // The row is looked up by ID, which in period details is the period's Index, so this
            // drops the row of period 0 and no other.
            KDSRecord zero = periods.isNull() ? KDSRecord() : periods.findByID(0);
            if (!zero.isNull())
                periods.remove(zero);
        }
    }
}

void TKWAfterUpdateInLoadPlugin::fillPeriodQuantityExprs(KDSModel newModel)
{
    KDSTable periods = businessTable(newModel, ptnJL_Period);
    KDSTable bills = businessTable(newModel, ptnFBFXBQItem);
    if (periods.isNull() || bills.isNull() || periods.recordCount() == 0 || bills.recordCount() == 0)
        return;
    // a first bill whose period 1 holds an expression already tells that the file has them
    KDSTable firstRows = periodRows(bills.record(0), fieldPeriodDetail());
    // This one row stands for the whole file. If the first bill has no row for period 1, or that
    // row already has an expression, neither bills nor measures are filled.
    KDSRecord first = firstRows.isNull() ? KDSRecord() : firstRows.findByID(1);
    if (first.isNull() || !first.hasField(fieldQuantityExpr()) || !first.isNull(fieldQuantityExpr()))
        return;
    KDSTable measures = businessTable(newModel, ptnCSXMMeasureItem);
    const bool withMeasures = schemaHas(measures, fieldPeriodDetail());
    for (int p = 0; p < periods.recordCount(); ++p) {
        // The Index, not the period's record ID, finds the matching row in each bill's details.
        const int index = periods.record(p).asInteger(fieldIndex());
        fillPeriodQuantityExprsOf(bills, index);
        if (withMeasures)
            fillPeriodQuantityExprsOf(measures, index);
    }
}

void TKWAfterUpdateInLoadPlugin::initContractOrgRates(KDSModel oldModel, KDSModel newModel)
{
    // Without this test, a rate stored by a file that already knew the field would be overwritten
    // with the contract amount.
    if (!fieldIsNew(oldModel, newModel, ptnCSXMMeasureItem, fieldContractOrgRate()))
        return;
    KDSTable measures = businessTable(newModel, ptnCSXMMeasureItem);
    const bool hasAmount = schemaHas(measures, pfnJL_ContractAmount);
    for (int r = 0; r < measures.recordCount(); ++r) {
        KDSRecord row = measures.record(r);
        // The contract amount becomes the original rate, so an item with contract amount 1200
        // starts at 1200; where the table has no such amount, it starts at 0.
        row.setValue(fieldContractOrgRate(), hasAmount ? row.asFloat(pfnJL_ContractAmount) : 0.0);
    }
}

void TKWAfterUpdateInLoadPlugin::initNewPercentQuantityMode(KDSModel oldModel, KDSModel newModel)
{
    // Items from before the field existed are set to false explicitly, so that they do not stay
    // null.
    if (!fieldIsNew(oldModel, newModel, ptnCSXMMeasureItem, fieldIsNewPercentQuantityMode()))
        return;
    KDSTable measures = businessTable(newModel, ptnCSXMMeasureItem);
    for (int r = 0; r < measures.recordCount(); ++r)
        measures.record(r).setValue(fieldIsNewPercentQuantityMode(), false);
}

void TKWAfterUpdateInLoadPlugin::rebuildZeroQuantityNormExprs(KDSModel newModel, const QString &normTable)
{
    KDSTable norms = businessTable(newModel, normTable);
    if (!schemaHas(norms, pfnQuantity) || !schemaHas(norms, fieldQuantityExpr()))
        return;
    // Any table other than the FBFX norm items is treated as measure norm items, so a further
    // table would need its own bill table and link field here.
    const bool fbfx = normTable == ptnFBFXNormItem;
    KDSTable bills = businessTable(newModel, fbfx ? ptnFBFXBQItem : ptnCSXMMeasureItem);
    const QString &link = fbfx ? fieldBQItemID() : fieldMeasureItemID();
    for (int r = 0; r < norms.recordCount(); ++r) {
        KDSRecord norm = norms.record(r);
        // Narrowing to float drops tiny remainders of double arithmetic: 1e-50 becomes exactly 0.
        if (!sameFloat(static_cast<float>(norm.asFloat(pfnQuantity)), 0.0f))
            continue;
        KDSRecord bill =
            bills.isNull() || !norm.hasField(link) || norm.isNull(link) ? KDSRecord() : bills.findByID(norm.asInteger(link));
        // A norm item at zero under a bill that has a quantity keeps its expression. With no bill,
        // or a bill without a Quantity field, the item goes on to the rebuild.
        if (!bill.isNull() && bill.hasField(pfnQuantity)
            && !sameFloat(static_cast<float>(bill.asFloat(pfnQuantity)), 0.0f))
            continue;
        const QString expression = norm.expression(fieldQuantityExpr());
        QString rebuilt;
        // The cheap text test comes first, and the expression is replaced only when newExpression
        // reports success; otherwise the old one stays.
        if (expression.contains(c_sQDL) && PRXNormItemUtils::newExpression(expression, rebuilt))
            norm.setExpression(fieldQuantityExpr(), rebuilt);
    }
}

bool TKWAfterUpdateInLoadPlugin::markBeforeSBAndSDProject(KDSModel oldModel, KDSModel newModel)
{
    KDSRecord oldOption = firstRecord(oldModel, ptnOption);
    KDSRecord newOption = firstRecord(newModel, ptnOption);
    // A file whose old Option already has the field went through this before or was created later,
    // whatever value it holds.
    if (oldOption.isNull() || oldOption.hasField(fieldIsBeforeSBAndSDProject()) || newOption.isNull()
        || !newOption.hasField(fieldIsBeforeSBAndSDProject()))
        return false;
    KDSTable oldSummary = businessTable(oldModel, ptnSummary);
    // Both signs of age are needed. With no old Summary the age cannot be told, so the job stays
    // unmarked.
    if (oldSummary.isNull() || schemaHas(oldSummary, fieldDeclareAmount()))
        return false;
    // TKWBidUpdateService reads this flag too, to decide whether a job's cost indexes are merged
    // into its bid node.
    newOption.setValue(fieldIsBeforeSBAndSDProject(), true);
    return true;
}

void TKWAfterUpdateInLoadPlugin::migrateDeclaredValues(KDSModel oldModel, KDSModel newModel)
{
    if (!markBeforeSBAndSDProject(oldModel, newModel))
        return;
    // Comes before the initialisers, so that they find the old values already in the declared
    // fields.
    TKWDeclaredValueMigration::copyPeriodValuesToDeclareFields(oldModel, newModel);
    // most initialisers take their table for granted: each runs only where the new model has it
    const auto run = [&newModel](const QString &name, const std::function<void(KDSTable)> &init) {
        KDSTable table = businessTable(newModel, name);
        if (!table.isNull())
            init(table);
    };
    using namespace TKWDeclareUtils;
    // The lambda is needed because run passes only the table, while this initialiser takes a
    // second argument; the single-argument ones are passed directly.
    run(ptnFBFXBQItem, [](KDSTable t) { initFBFXBQItemDeclareExpr(t, true); });
    run(ptnFBFXNormItem, initFBFXNormItemDeclareExpr);
    run(ptnFBFXLMMDetail, initFBFXLMMDetailDeclareExpr);
    run(ptnCSXMMeasureItem, [](KDSTable t) { initCSXMMeasureItemDeclareExpr(t, true); });
    run(ptnCSXMNormItem, initCSXMNormItemDeclareExpr);
    run(ptnCSXMFormulaEstiItem, initCSXMFormulaEstiItemDeclareExpr);
    run(ptnCSXMLMMDetail, initCSXMLMMDetailDeclareExpr);
    run(ptnCSXMJL_FormulaActualEstiItemTitle, initActualEstiItemTitleDeclareValues);
    run(ptnCSXMJL_FormulaActualEstiItem, initActualEstiItemDeclareValues);
    run(ptnQTXMExtraExpenseDict, appendExtraExpenseDeclareRows);
    run(ptnOtherItem, initOtherItemDeclareExpr);
    run(ptnDayWorkItem, [](KDSTable t) { initDayWorkItemDeclareValues(t, true); });
}
