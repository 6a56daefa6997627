// The two conversion phases of a copy object, called by the copy frame (TKWCopyPRXToVELD::transitionModel):
// phase A (copyModelData) turns the copied pricing data into the contract baseline of a measurement file,
// phase B (dealModelData) prepares that baseline for measurement. Both run on the copy object's thread and
// write only the template (and, for the bid-level file, its function-data file).
//
// Templates differ: an editor template lacks the job tables, an older bid template lacks fields. Every
// step therefore skips a table or field the template does not have, instead of failing on a null handle.

#include "TKWCopyPRXToVELD.h"

#include "ITKWBidDataProvider.h"
#include "ITKWNewTKWService.h"
#include "IPRXContextService.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSPropTable.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXException.h"
#include "PRXImportHQVUtils.h"
#include "PRXInstallPathUtils.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareBQItemUtils.h"
#include "PRXShareBaseAmountTranslator.h"
#include "PRXShareKDSUtils.h"
#include "PRXSpecialNormItemUtils.h"
#include "PRXSysUtils.h"
#include "TKWDeclareUtils_p.h"
#include "TKWHTModelEditUtils.h"
#include "TKWLogCategories_p.h"
#include "TKWPeriodUtils.h"
#include "TKWSingleReportUtils.h"
#include "TKWSummaryUtls.h"
#include "VNOFileUtils.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

const QString c_sAmount = QStringLiteral("Amount");
const QString c_sAutoPrecQuantity = QStringLiteral("AutoPrecQuantity");
const QString c_sOrgRate = QStringLiteral("OrgRate");
const QString c_sGrossRate = QStringLiteral("GrossRate");
const QString c_sGrossAmount = QStringLiteral("GrossAmount");
const QString c_sMarketAmount = QStringLiteral("MarketAmount");
const QString c_sOSMQuantity = QStringLiteral("OSMQuantity");
const QString c_sMarketTaxRate = QStringLiteral("MarketTaxRate");
const QString c_sTaxRatio = QStringLiteral("TaxRatio");
const QString c_sMarketTaxAmount = QStringLiteral("MarketTaxAmount");
const QString c_sContractQuantity = QStringLiteral("JL_ContractQuantity");
const QString c_sContractRate = QStringLiteral("JL_ContractRate");
const QString c_sContractOrgRate = QStringLiteral("JL_ContractOrgRate");
const QString c_sContractGrossRate = QStringLiteral("JL_ContractGrossRate");
const QString c_sContractGrossAmount = QStringLiteral("JL_ContractGrossAmount");
const QString c_sContractOSMQuantity = QStringLiteral("JL_ContractOSMQuantity");
const QString c_sContractMarketTaxRate = QStringLiteral("JL_ContractMarketTaxRate");
const QString c_sContractTaxRatio = QStringLiteral("JL_ContractTaxRatio");
const QString c_sContractMarketTaxAmount = QStringLiteral("JL_ContractMarketTaxAmount");
const QString c_sCostDetail = QStringLiteral("CostDetail");
const QString c_sContractCostList = QStringLiteral("ContractCostList");
const QString c_sCostList = QStringLiteral("CostList");
const QString c_sQuantityExpr = QStringLiteral("QuantityExpr");
const QString c_sQuantityExprBackUp = QStringLiteral("JL_QuantityExprBackUp");
const QString c_sMeasureItemID = QStringLiteral("MeasureItemID");
const QString c_sIsQuantifiableBill = QStringLiteral("IsQuantifiableBill");
const QString c_sEstiStyle = QStringLiteral("EstiStyle");
const QString c_sBaseAmount = QStringLiteral("BaseAmount");
const QString c_sQuantityCalcStyleID = QStringLiteral("JL_QuantityCalcStyleID");
const QString c_sPercent = QStringLiteral("JL_Percent");
const QString c_sIsProtected = QStringLiteral("JL_IsProtected");
const QString c_sSupplyTypeID = QStringLiteral("SupplyTypeID");
const QString c_sBQLocked = QStringLiteral("BQLocked");
const QString c_sShowLMMDetail = QStringLiteral("ShowLMMDetail");
const QString c_sNotResetCostIndex = QStringLiteral("NotResetCostIndex");
const QString c_sNodeName = QStringLiteral("NodeName");
const QString c_sGUID = QStringLiteral("GUID");
const QString c_sBidNodeID = QStringLiteral("BidNodeID");
const QString c_sSummaryItemType = QStringLiteral("SummaryItemType");
const QString c_sSummaryIsProtected = QStringLiteral("IsProtected");
const QString c_sBidIdentify = QStringLiteral("BidIdentify");
const QString c_sInputAmount = QStringLiteral("JL_InputAmount");
const QString c_sBQRateLocked = QStringLiteral("BQRateLocked");
const QString c_sBQItemID = QStringLiteral("BQItemID");
const QString c_sBQItemTitleID = QStringLiteral("BQItemTitleID");
const QString c_sMeasureItemTitleID = QStringLiteral("MeasureItemTitleID");
const QString c_sValue = QStringLiteral("Value");
const QString c_sOriginalFieldValue = QStringLiteral("JL_OriginalFieldValue");
const QString c_sIsSpecialNormItemRes = QStringLiteral("IsSpecialNormItemRes");
const QString c_sBudgetBaseQuantity = QStringLiteral("BudgetBaseQuantity");
const QString c_sMarketBaseQuantity = QStringLiteral("MarketBaseQuantity");
const QString c_sContractBudgetBaseQuantity = QStringLiteral("JL_ContractBudgetBaseQuantity");
const QString c_sContractMarketBaseQuantity = QStringLiteral("JL_ContractMarketBaseQuantity");
const QString c_sDeclareBudgetBaseQuantity = QStringLiteral("JL_DeclareBudgetBaseQuantity");
const QString c_sDeclareMarketBaseQuantity = QStringLiteral("JL_DeclareMarketBaseQuantity");

// A detail of a norm item whose measure item is measured by its pricing expression (calc style 3) goes on
// computing its base quantity so; every other detail takes the contract value.
const QString c_sBaseQuantityExpr = QStringLiteral("IIF(~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3, %1, %2)");

const std::initializer_list<const char *> c_lmmDeclareFields{"MarketBaseQuantity", "BudgetBaseQuantity",
                                                             "JL_DeclareMarketBaseQuantity", "JL_DeclareBudgetBaseQuantity"};

bool hasField(const KDSTable &table, const QString &field)
{
    return !table.isNull() && table.schema().indexOf(field) >= 0;
}

KDSTable businessTable(const KDSModel &model, const QString &table)
{
    return model.isNull() ? KDSTable() : model.findTable(dbnBusinessDB, table);
}

KDSTable firstDatabaseTable(const KDSModel &model, const QString &table)
{
    return model.isNull() || model.databaseCount() == 0 ? KDSTable() : model.database(0).findTable(table);
}

// The table when it has every field a declare initialiser needs, else a null table, which the initialiser
// skips: the initialisers refuse such a table (their other callers want that), while a conversion skips
// what its template lacks.
KDSTable declarable(const KDSTable &table, std::initializer_list<const char *> fields)
{
    if (table.isNull())
        return table;
    for (const char *field : fields) {
        const QString name = QString::fromLatin1(field);
        const int dot = name.indexOf(QLatin1Char('.'));
        // "Nested.Field": the field of a nested table, needed only when the table has that nested table
        if (dot > 0) {
            const KDSFieldSchema nested = table.schema().findFieldSchema(name.left(dot));
            if (nested.isNull() || nested.kind() != fkTable || nested.nestedSchema().indexOf(name.mid(dot + 1)) >= 0)
                continue;
        } else if (hasField(table, name)) {
            continue;
        }
        qCDebug(tkwLog).noquote() << QStringLiteral("declare set-up of %1 skipped: the template has no field %2")
                                         .arg(table.fullName(), name);
        return KDSTable();
    }
    return table;
}

using FieldPairs = std::vector<std::pair<const QString *, const QString *>>;

// Copy by value: every target field takes its source field's current value, expressions not carried. A
// pair whose fields the table lacks is skipped.
void copyByValue(const KDSTable &table, const FieldPairs &pairs)
{
    if (table.isNull())
        return;
    FieldPairs present;
    for (const auto &pair : pairs) {
        if (hasField(table, *pair.first) && hasField(table, *pair.second))
            present.push_back(pair);
    }
    if (present.empty())
        return;
    for (int i = 0; i < table.recordCount(); ++i) {
        KDSRecord record = table.record(i);
        for (const auto &pair : present)
            record.setValue(*pair.second, record.value(*pair.first));
    }
}

void setEveryRecord(const KDSTable &table, const QString &field, const QVariant &value)
{
    if (!hasField(table, field))
        return;
    for (int i = 0; i < table.recordCount(); ++i)
        table.record(i).setValue(field, value);
}

void setIfPresent(KDSRecord record, const QString &field, const QVariant &value)
{
    if (record.hasField(field))
        record.setValue(field, value);
}

void clearTable(KDSTable table)
{
    if (!table.isNull())
        table.clear();
}

QString textOf(const KDSRecord &record, const QString &field)
{
    return record.hasField(field) ? record.asString(field) : QString();
}

bool isZero(const KDSRecord &record, const QString &field)
{
    return !record.hasField(field) || std::fabs(record.asFloat(field)) <= 1e-12;
}

// The contract fields of a job, in the order applied.
void copyJobContractFields(const KDSModel &job)
{
    const FieldPairs quantityAmount{{&pfnQuantity, &c_sContractQuantity}, {&c_sAmount, &pfnJL_ContractAmount}};
    const FieldPairs quantityAmountRate{{&pfnQuantity, &c_sContractQuantity}, {&c_sAmount, &pfnJL_ContractAmount},
                                        {&pfnRate, &c_sContractRate}};
    const FieldPairs amount{{&c_sAmount, &pfnJL_ContractAmount}};
    const FieldPairs quantity{{&pfnQuantity, &c_sContractQuantity}};

    copyByValue(businessTable(job, ptnFBFXBQItemTitle), quantityAmount);
    copyByValue(businessTable(job, ptnFBFXBQItem), quantityAmountRate);
    // a norm item's contract quantity is its rounded quantity, not the one it was entered with
    copyByValue(businessTable(job, ptnFBFXNormItem),
                {{&c_sAutoPrecQuantity, &c_sContractQuantity}, {&c_sAmount, &pfnJL_ContractAmount}, {&pfnRate, &c_sContractRate}});
    copyByValue(businessTable(job, ptnFBFXLMMDetail), quantity);
    copyByValue(businessTable(job, ptnCSXMMeasureItemTitle), amount);
    copyByValue(businessTable(job, ptnCSXMMeasureItem),
                {{&pfnQuantity, &c_sContractQuantity}, {&c_sAmount, &pfnJL_ContractAmount}, {&pfnRate, &c_sContractRate},
                 {&c_sOrgRate, &c_sContractOrgRate}});
    copyByValue(businessTable(job, ptnCSXMNormItem), quantityAmountRate);
    copyByValue(businessTable(job, ptnCSXMLMMDetail), quantity);
    copyByValue(businessTable(job, ptnCSXMActualEstiItemTitle), quantityAmount);
    copyByValue(businessTable(job, ptnCSXMActualEstiItem), quantityAmount);
    copyByValue(businessTable(job, ptnOtherItemTitle), amount);
    copyByValue(businessTable(job, ptnOtherItem), amount);
    copyByValue(businessTable(job, ptnDayWorkItemTitle), amount);
    const KDSTable dayWork = businessTable(job, ptnDayWorkItem);
    copyByValue(dayWork, {{&pfnQuantity, &c_sContractQuantity}, {&c_sAmount, &pfnJL_ContractAmount}, {&pfnRate, &c_sContractRate},
                          {&c_sGrossRate, &c_sContractGrossRate}, {&c_sGrossAmount, &c_sContractGrossAmount}});
    // A rate given as an expression: the contract rate is the expression's text when that is a number.
    // A formula ("12*1.1") is no number, and its text would read as 0: it keeps the computed rate copied
    // just above, so that the contract baseline is not lost.
    if (hasField(dayWork, pfnRate) && hasField(dayWork, c_sContractRate)
        && dayWork.schema().findFieldSchema(pfnRate).kind() == fkExpression) {
        for (int i = 0; i < dayWork.recordCount(); ++i) {
            KDSRecord item = dayWork.record(i);
            const QString text = item.expression(pfnRate);
            bool isNumber = false;
            text.trimmed().toDouble(&isNumber);
            if (isNumber)
                item.setValue(c_sContractRate, text.trimmed());
        }
    }
    copyByValue(businessTable(job, ptnProvisionalAmountDetail), amount);
    copyByValue(businessTable(job, ptnProjectProvisionalResDetail), amount);
    copyByValue(businessTable(job, ptnVisaAndCompensationSummary), amount);
    copyByValue(businessTable(job, ptnOverallServiceCost), amount);
    copyByValue(businessTable(job, ptnSummary), amount);
    // a resource's contract amount is its market amount
    copyByValue(businessTable(job, ptnResource),
                {{&pfnQuantity, &c_sContractQuantity}, {&c_sMarketAmount, &pfnJL_ContractAmount},
                 {&c_sOSMQuantity, &c_sContractOSMQuantity}, {&c_sMarketTaxRate, &c_sContractMarketTaxRate},
                 {&c_sTaxRatio, &c_sContractTaxRatio}, {&c_sMarketTaxAmount, &c_sContractMarketTaxAmount}});
}

// Other items and provisional sums are measured by amount: calc style 3 and no percentage yet.
void initAmountItems(const KDSTable &table)
{
    if (table.isNull())
        return;
    const bool hasStyle = hasField(table, c_sQuantityCalcStyleID);
    const bool hasPercent = hasField(table, c_sPercent);
    for (int i = 0; i < table.recordCount(); ++i) {
        KDSRecord record = table.record(i);
        if (hasStyle)
            record.setValue(c_sQuantityCalcStyleID, 3);
        if (hasPercent)
            record.setValue(c_sPercent, 0.0);
    }
}

void initDayWorkProtection(const KDSModel &job)
{
    setEveryRecord(businessTable(job, ptnDayWorkItemTitle), c_sIsProtected, true);
    const KDSTable items = businessTable(job, ptnDayWorkItem);
    if (items.isNull())
        return;
    const bool hasProtected = hasField(items, c_sIsProtected);
    const bool hasQuantity = hasField(items, pfnQuantity);
    for (int i = 0; i < items.recordCount(); ++i) {
        KDSRecord item = items.record(i);
        if (hasProtected) {
            // an empty row (no description, nothing contracted) stays open for the user to fill in
            const bool isEmpty = textOf(item, pfnDescription).isEmpty() && isZero(item, c_sContractQuantity)
                                 && isZero(item, c_sContractRate) && isZero(item, pfnJL_ContractAmount)
                                 && isZero(item, c_sContractGrossRate) && isZero(item, c_sContractGrossAmount);
            item.setValue(c_sIsProtected, !isEmpty);
        }
        if (hasQuantity)
            item.setIsNull(pfnQuantity, true);
    }
}

// The characteristic rows of a bill (FBFX:BQSpec) as the lines "k.Description:Value\r\n".
QString characteristicsText(const KDSRecord &bill, bool hasCharacteristics)
{
    if (!hasCharacteristics)
        return QString();
    const KDSRecordList rows = bill.detailRecords(ptnFBFXBQSpec, QLatin1Char('~') + c_sBQItemID);
    QString text;
    for (int k = 0; k < rows.count(); ++k) {
        const KDSRecord row = rows.record(k);
        text += QStringLiteral("%1.%2:%3\r\n").arg(QString::number(k + 1), textOf(row, pfnDescription), textOf(row, c_sValue));
    }
    return text;
}

// Written without escaping: the contract job's change descriptions read this exact form back.
QString originalFieldValues(const KDSRecord &bill, bool hasCharacteristics)
{
    const QChar separator = QLatin1Char('|');
    const QChar equals = QLatin1Char('=');
    return pfnDescription + equals + textOf(bill, pfnDescription) + separator + pfnSpec + equals + characteristicsText(bill, hasCharacteristics)
           + separator + pfnQuantity + equals + textOf(bill, c_sContractQuantity) + separator + pfnUnit + equals
           + textOf(bill, pfnUnit) + separator + pfnRate + equals + textOf(bill, c_sContractRate);
}

// The rate lock of every leaf title that has a locked bill goes up to the title.
void lockTitleRates(const KDSModel &job, const QString &titleName, const QString &billName, const QString &linkField)
{
    const KDSTable titles = firstDatabaseTable(job, titleName);
    const KDSTable bills = firstDatabaseTable(job, billName);
    if (!hasField(titles, c_sBQRateLocked) || !hasField(bills, c_sBQRateLocked))
        return;
    QSet<int> parents;
    if (hasField(titles, pfnPID)) {
        for (int i = 0; i < titles.recordCount(); ++i) {
            const KDSRecord title = titles.record(i);
            if (!title.isNull(pfnPID))
                parents.insert(title.asInteger(pfnPID));
        }
    }
    for (int i = 0; i < titles.recordCount(); ++i) {
        const KDSRecord title = titles.record(i);
        if (parents.contains(title.id()))
            continue;
        const KDSRecord bill = bills.locateEx(
            QStringLiteral("(%1 = %2) and (%3)").arg(linkField, QString::number(title.id()), c_sBQRateLocked), 0);
        if (!bill.isNull())
            PRXShareBQItemUtils::sysTitleItemBQRateLocked(bill, linkField);
    }
}

void wrapBaseQuantity(KDSRecord detail, const QString &field, const QString &contractField, bool keepValue)
{
    if (!detail.hasField(field))
        return;
    const QString old = detail.expression(field);
    if (old.isEmpty())
        return;
    if (keepValue) {
        if (!detail.hasField(contractField))
            return;
        detail.setValue(contractField, detail.asFloat(field));
    }
    detail.setExpression(field, c_sBaseQuantityExpr.arg(old, contractField));
}

void copyContractOutsideNodes(const KDSModel &bid, const KDSModel &funcData)
{
    const KDSTable nodes = bid.findTable(pdnBusinessDB, ptnBidNode);
    KDSTable into = funcData.findTable(dbnBusinessDB, ptnBidNode);
    if (nodes.isNull() || into.isNull())
        return;
    const KDSRecordList outside = nodes.createRecordList(QStringLiteral("JL_HTType <> 0"));
    for (int i = 0; i < outside.count(); ++i) {
        const KDSRecord node = outside.record(i);
        KDSRecord existing = into.findByID(node.id());
        if (!existing.isNull()) {
            existing.assign(node);
            continue;
        }
        // the node keeps its bid node's id: the next conversion finds it again instead of adding a twin
        KDSRecord copy = into.newRecord();
        copy.assign(node);
        copy.setID(node.id());
        into.append(copy);
    }
}

void clearReportData(const KDSModel &funcData)
{
    clearTable(funcData.findTable(pdnDesktopDB, ptnDesktop));
    for (const QString *table : {&ptnCustomReport, &ptnReport, &ptnCustomDataSource, &ptnReportMacro, &ptnReportFolder})
        clearTable(funcData.findTable(pdnBusinessDB, *table));
    const KDSTable nodes = funcData.findTable(pdnBusinessDB, ptnBidNode);
    for (const QString &field : {QStringLiteral("ReportIDs"), QStringLiteral("ReportMacroIDs"), QStringLiteral("ReportFolderIDs"),
                                QStringLiteral("ReportAttributes")})
        setEveryRecord(nodes, field, QString());
}

} // namespace

void TKWCopyPRXToVELD::copyModelData(KDSModel source, KDSModel templateModel)
{
    if (!businessTable(templateModel, ptnBidNode).isNull())
        copyBidData(templateModel);
    else
        copyJobData(source, templateModel);
}

void TKWCopyPRXToVELD::copyBidData(KDSModel templateModel)
{
    const KDSTable nodes = businessTable(templateModel, ptnBidNode);
    copyByValue(nodes, {{&c_sAmount, &pfnJL_ContractAmount}});
    if (hasField(nodes, c_sContractCostList))
        copyByValue(nodes, {{&c_sCostDetail, &c_sContractCostList}});
    setEveryRecord(firstDatabaseTable(templateModel, ptnBidNode), c_sCostList, QString());
    if (owner())
        owner()->doAfterCopyBidData(templateModel, bidDataProvider());
}

void TKWCopyPRXToVELD::copyJobData(KDSModel source, KDSModel templateModel)
{
    ITKWNewTKWService *service = owner();
    if (service)
        service->doBeforeCopyJobData(templateModel);

    copyJobContractFields(templateModel);

    IPRXContextService *context = service ? service->getTKWContextService() : nullptr;
    const QString regionName = context ? context->getRegionName() : QString();
    const QString secondText = context ? context->getRegionSecondText() : QString();
    const KDSTable costIndex = businessTable(templateModel, ptnCostIndex);
    if (!costIndex.isNull()) {
        const QString coreFile = getCoreCostIndexFile(regionName, secondText);
        const QString regionFile = getRegionCostIndexFile(regionName, secondText);
        // both merge when both exist; the region's file last, overwriting
        if (fileExists(coreFile))
            TKWPeriodUtils::addAjustCostIndex(costIndex, coreFile, false);
        if (fileExists(regionFile))
            TKWPeriodUtils::addAjustCostIndex(costIndex, regionFile, true);
        const QVariant notReset = service ? service->queryFirstPluginValue(c_sNotResetCostIndex, QString()) : QVariant();
        if (!notReset.toBool())
            TKWPeriodUtils::resetCostIndex(costIndex);
    }

    const KDSTable measures = businessTable(templateModel, ptnCSXMMeasureItem);
    if (hasField(measures, c_sQuantityExprBackUp) && hasField(measures, c_sQuantityExpr)) {
        for (int i = 0; i < measures.recordCount(); ++i) {
            KDSRecord measure = measures.record(i);
            measure.setValue(c_sQuantityExprBackUp, measure.expression(c_sQuantityExpr));
        }
    }

    const KDSTable billNorms = businessTable(templateModel, ptnFBFXNormItem);
    for (int i = 0; !billNorms.isNull() && i < billNorms.recordCount(); ++i)
        TKWHTModelEditUtils::afterSyncHTtoJSNromItem(billNorms.record(i));
    TKWDeclareUtils::initFBFXBQItemDeclareExpr(
        declarable(templateModel.findTable(pdnBusinessDB, ptnFBFXBQItem), {"QuantityExpr", "JL_DeclareQuantityExpr", "JL_DeclareQuantityPercent"}),
        false);
    TKWDeclareUtils::initFBFXNormItemDeclareExpr(
        declarable(templateModel.findTable(pdnBusinessDB, ptnFBFXNormItem), {"QuantityExpr", "JL_DeclareQuantityExpr"}));
    TKWDeclareUtils::initFBFXLMMDetailDeclareExpr(declarable(templateModel.findTable(pdnBusinessDB, ptnFBFXLMMDetail), c_lmmDeclareFields));

    const KDSTable measureNorms = businessTable(templateModel, ptnCSXMNormItem);
    if (!measures.isNull() && hasField(measureNorms, c_sMeasureItemID)) {
        const bool quantifiable = hasField(measures, c_sIsQuantifiableBill);
        for (int i = 0; i < measureNorms.recordCount(); ++i) {
            const KDSRecord norm = measureNorms.record(i);
            const KDSRecord measure = measures.findByID(norm.asInteger(c_sMeasureItemID));
            if (quantifiable && !measure.isNull() && measure.asBoolean(c_sIsQuantifiableBill))
                TKWHTModelEditUtils::afterSyncHTtoJSNromItem(norm);
        }
    }
    const KDSTable formulas = businessTable(templateModel, ptnCSXMFormulaEstiItem);
    if (hasField(measures, c_sEstiStyle) && hasField(measures, c_sQuantityCalcStyleID) && hasField(formulas, c_sMeasureItemID)
        && hasField(formulas, c_sBaseAmount)) {
        // the first formula row of each measure item, in one pass instead of a scan per measure item
        QHash<int, KDSRecord> firstFormula;
        for (int i = 0; i < formulas.recordCount(); ++i) {
            const KDSRecord formula = formulas.record(i);
            const int measureID = formula.asInteger(c_sMeasureItemID);
            if (!firstFormula.contains(measureID))
                firstFormula.insert(measureID, formula);
        }
        for (int i = 0; i < measures.recordCount(); ++i) {
            KDSRecord measure = measures.record(i);
            if (measure.asInteger(c_sEstiStyle) != 1)
                continue;
            const KDSRecord formula = firstFormula.value(measure.id());
            if (!formula.isNull() && TKWHTModelEditUtils::IsPlusOrMinusNumberInExpr(formula.expression(c_sBaseAmount)))
                measure.setValue(c_sQuantityCalcStyleID, 1);
        }
    }
    TKWDeclareUtils::initCSXMMeasureItemDeclareExpr(
        declarable(templateModel.findTable(pdnBusinessDB, ptnCSXMMeasureItem), {"QuantityExpr", "JL_DeclareQuantityExpr"}), false);
    TKWDeclareUtils::initCSXMNormItemDeclareExpr(declarable(templateModel.findTable(pdnBusinessDB, ptnCSXMNormItem),
                                                           {"QuantityExpr", "JL_DeclareQuantityExpr",
                                                            "JL_CalcPeriodDataDetail.JL_DeclareQuantityExpr"}));
    TKWDeclareUtils::initCSXMFormulaEstiItemDeclareExpr(
        declarable(templateModel.findTable(pdnBusinessDB, ptnCSXMFormulaEstiItem), {"BaseAmount", "JL_DeclareBaseAmount"}));
    TKWDeclareUtils::initCSXMLMMDetailDeclareExpr(declarable(templateModel.findTable(pdnBusinessDB, ptnCSXMLMMDetail), c_lmmDeclareFields));

    initResourceData(templateModel);

    initAmountItems(businessTable(templateModel, ptnOtherItem));
    initAmountItems(businessTable(templateModel, ptnProvisionalAmountDetail));
    initAmountItems(businessTable(templateModel, ptnProjectProvisionalResDetail));
    initDayWorkProtection(templateModel);
    initAmountItems(businessTable(templateModel, ptnOverallServiceCost));
    TKWDeclareUtils::appendExtraExpenseDeclareRows(
        declarable(templateModel.findTable(dbnBusinessDB, ptnQTXMExtraExpenseDict), {"Description", "Type", "Report", "JL_IsDeclare"}));
    TKWDeclareUtils::initOtherItemDeclareExpr(declarable(businessTable(templateModel, ptnOtherItem), {"BaseAmount", "JL_DeclareBaseAmount"}));
    TKWDeclareUtils::initDayWorkItemDeclareValues(businessTable(templateModel, ptnDayWorkItem), false);

    // Intended: the second region text is what the dictionary import is given here (the job upgrade
    // passes the region name).
    const QString grossRateFile = PRXInstallPathUtils::getYFMCoreKDSPath() + c_sJLGJXX;
    if (fileExists(grossRateFile))
        TKWSummaryUtls::importGrossRateTypeDict(grossRateFile, templateModel, secondText);

    // only what the owner supplies (supply type 2) keeps a contract owner-supplied quantity
    const KDSTable resources = businessTable(templateModel, ptnResource);
    if (hasField(resources, c_sContractOSMQuantity)) {
        const bool hasSupplyType = hasField(resources, c_sSupplyTypeID);
        for (int i = 0; i < resources.recordCount(); ++i) {
            KDSRecord resource = resources.record(i);
            if (!hasSupplyType || resource.isNull(c_sSupplyTypeID) || resource.asInteger(c_sSupplyTypeID) != 2)
                resource.setIsNull(c_sContractOSMQuantity, true);
        }
    }

    const KDSTable options = businessTable(templateModel, ptnOption);
    if (!options.isNull() && options.recordCount() > 0) {
        KDSRecord option = options.record(0);
        for (const QString *field : {&c_sBQLocked, &c_sShowLMMDetail}) {
            if (option.hasField(*field))
                option.setValue(*field, false);
        }
    }

    TKWHTModelEditUtils::deleteHTCommentAndColor(templateModel);
    TKWHTModelEditUtils::dealFBFXAZFTLMMBaseQuantity(source, templateModel);
    if (service)
        service->doAfterCopyJobData(source, templateModel);
}

void TKWCopyPRXToVELD::dealModelData(KDSModel templateModel, KDSModel source)
{
    TKWHTModelEditUtils::preDealContractData(templateModel);
    TKWHTModelEditUtils::beforeContracData(templateModel);
    PRXImportHQVUtils::clearProjHQVData(templateModel, false);

    const bool isBid = !businessTable(templateModel, ptnBidNode).isNull();
    if (isBid) {
        addBidChangeNodes(templateModel);
        const QString funcDataFile = getSecondFile();
        // A project that never had function data has no file to carry the nodes into: skipped, as a
        // missing optional piece is.
        if (!funcDataFile.isEmpty() && fileExists(funcDataFile)) {
            KDSModel funcData = PRXShareKDSUtils::loadKDSModel(funcDataFile, false, false, false, false);
            copyContractOutsideNodes(templateModel, funcData);
            clearReportData(funcData);
            PRXKDSUtils::saveModelToFile(funcData, funcDataFile, false, nullptr);
        }
        // the bid's resource summary starts empty; the units fill it in their main-thread part
        KDSTable resources = firstDatabaseTable(templateModel, ptnResource);
        if (!resources.isNull() && resources.recordCount() > 0)
            resources.clear();
        KDSPropTable option(businessTable(templateModel, ptnJL_Option));
        if (!option.isNull() && option.table().recordCount() > 0 && option.hasField(c_sBidIdentify))
            option.setValue(c_sBidIdentify, TKWSingleReportUtils::getBidIdentify(templateModel));
    } else {
        dealJobData(templateModel);
    }

    const KDSTable periods = templateModel.findTable(pdnBusinessDB, ptnJL_Period);
    if (!periods.isNull() && periods.recordCount() == 0) {
        TKWPeriodUtils::clearModelCurPeriodData(templateModel);
        TKWPeriodUtils::setTableDataSQl(templateModel, ptnOtherItem, {c_sInputAmount}, 0);
    }

    if (isBid) {
        if (owner())
            owner()->doAfterTransferBid(templateModel, bidDataProvider());
        const KDSTable summary = businessTable(templateModel, ptnSummary);
        if (hasField(summary, c_sSummaryItemType) && hasField(summary, c_sBaseAmount)) {
            for (int i = 0; i < summary.recordCount(); ++i) {
                KDSRecord row = summary.record(i);
                if (row.asInteger(c_sSummaryItemType) == 1)
                    row.setIsNull(c_sBaseAmount, true);
            }
        }
    } else if (owner()) {
        owner()->doAfterTransferJob(templateModel, source);
    }
}

void TKWCopyPRXToVELD::addBidChangeNodes(KDSModel templateModel)
{
    KDSTable nodes = templateModel.findTable(pdnBusinessDB, ptnBidNode);
    if (nodes.isNull())
        return;
    // Looked up before the first node is added, so that a bid without a root is refused untouched.
    KDSRecord root;
    for (int i = 0; hasField(nodes, pfnNodeType) && i < nodes.recordCount() && root.isNull(); ++i) {
        const KDSRecord node = nodes.record(i);
        if (!node.isNull(pfnNodeType) && node.asInteger(pfnNodeType) == 0)
            root = node;
    }
    if (root.isNull())
        throw PRXException(QStringLiteral("The bid file has no root node (a BidNode with NodeType 0): "
                                          "the change-type nodes of the measurement project cannot be added."),
                           -1);
    KDSTable summary = firstDatabaseTable(templateModel, ptnSummary);
    const std::pair<QString, int> changeTypes[] = {{QStringLiteral("变更"), 1}, {QStringLiteral("签证"), 2},
                                                    {QStringLiteral("漏项"), 3}, {QStringLiteral("索赔"), 4},
                                                    {QStringLiteral("其他"), 5}};
    for (const auto &changeType : changeTypes) {
        KDSRecord node = nodes.newRecord();
        setIfPresent(node, pfnPID, root.id());
        setIfPresent(node, c_sNodeName, changeType.first);
        setIfPresent(node, pfnNodeType, 1);
        setIfPresent(node, pfnJL_HTType, changeType.second);
        if (node.hasField(c_sGUID))
            node.setValue(c_sGUID, PRXSysUtils::getGUIDString());
        setIfPresent(node, pfnJL_ContractAmount, 0.0);
        nodes.append(node);
        if (summary.isNull())
            continue;
        KDSRecord row = summary.newRecord();
        setIfPresent(row, pfnDescription, changeType.first);
        setIfPresent(row, c_sBidNodeID, node.id());
        setIfPresent(row, c_sSummaryItemType, 1);
        setIfPresent(row, c_sSummaryIsProtected, true);
        // before the summary's last row (its total); into an empty summary, simply appended
        if (summary.recordCount() == 0)
            summary.append(row);
        else
            summary.insert(summary.recordCount() - 1, row);
    }
}

void TKWCopyPRXToVELD::dealJobData(KDSModel templateModel)
{
    templateModel.beginPauseCommand();
    try {
        templateModel.beginUpdate();
    } catch (...) {
        templateModel.endPauseCommand();
        throw;
    }
    try {
        translateSummary(templateModel);
        if (!declarable(businessTable(templateModel, ptnSummary), {"CostCode", "BaseAmount", "JL_DeclareBaseAmount"}).isNull())
            TKWDeclareUtils::initSummaryDeclareBaseAmount(templateModel);

        const KDSTable bills = businessTable(templateModel, ptnFBFXBQItem);
        for (int i = 0; !bills.isNull() && i < bills.recordCount(); ++i)
            TKWHTModelEditUtils::lockBQItemRate(bills.record(i));
        const KDSTable measures = businessTable(templateModel, ptnCSXMMeasureItem);
        if (hasField(measures, c_sIsQuantifiableBill)) {
            for (int i = 0; i < measures.recordCount(); ++i) {
                const KDSRecord measure = measures.record(i);
                if (measure.asBoolean(c_sIsQuantifiableBill))
                    TKWHTModelEditUtils::lockBQItemRate(measure);
            }
        }
        lockTitleRates(templateModel, ptnFBFXBQItemTitle, ptnFBFXBQItem, c_sBQItemTitleID);
        lockTitleRates(templateModel, ptnCSXMMeasureItemTitle, ptnCSXMMeasureItem, c_sMeasureItemTitleID);

        if (hasField(bills, c_sOriginalFieldValue)) {
            const bool hasCharacteristics = !businessTable(templateModel, ptnFBFXBQSpec).isNull();
            for (int i = 0; i < bills.recordCount(); ++i) {
                KDSRecord bill = bills.record(i);
                bill.setValue(c_sOriginalFieldValue, originalFieldValues(bill, hasCharacteristics));
            }
        }

        const KDSTable resources = firstDatabaseTable(templateModel, ptnResource);
        if (hasField(resources, c_sIsSpecialNormItemRes)) {
            for (int i = 0; i < resources.recordCount(); ++i) {
                KDSRecord resource = resources.record(i);
                if (PRXSpecialNormItemUtils::isSpecialNormItemRes(resource))
                    resource.setValue(c_sIsSpecialNormItemRes, true);
            }
        }

        const KDSTable details = templateModel.findTable(pdnBusinessDB, ptnCSXMLMMDetail);
        for (int i = 0; !details.isNull() && i < details.recordCount(); ++i) {
            KDSRecord detail = details.record(i);
            wrapBaseQuantity(detail, c_sBudgetBaseQuantity, c_sContractBudgetBaseQuantity, true);
            wrapBaseQuantity(detail, c_sMarketBaseQuantity, c_sContractMarketBaseQuantity, true);
            wrapBaseQuantity(detail, c_sDeclareBudgetBaseQuantity, c_sContractBudgetBaseQuantity, false);
            wrapBaseQuantity(detail, c_sDeclareMarketBaseQuantity, c_sContractMarketBaseQuantity, false);
        }

        if (owner())
            owner()->doAfterDealJobData(templateModel);
        templateModel.endUpdate();
    } catch (...) {
        templateModel.cancelUpdate();
        templateModel.endPauseCommand();
        throw;
    }
    templateModel.endPauseCommand();
}
