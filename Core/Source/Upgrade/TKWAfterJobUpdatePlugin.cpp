/*
 * Finishes an upgraded job by filling data that the new model expects: cost index rows from
 * template files, input amounts of other items, declared values and actual percentages.
 * doAfterJobUpdate runs the four steps on the one job model, and they hand nothing to each other
 * except through its tables. The steps test for the tables and fields they touch directly and pass
 * over those that are absent. The bid node given to the constructor matters only for choosing the
 * cost index file.
 */
#include "TKWAfterJobUpdatePlugin.h"

#include "IPRXContextService.h"
#include "KDSRecordList.h"
#include "PRXInstallPathUtils.h"
#include "TKWDeclareUtils_p.h"
#include "TKWJobUpdateServiceNames_p.h"
#include "TKWPeriodUtils.h"
#include "TKWSummaryUtls.h"
#include "TKWUpgradeNames_p.h"
#include "VNOFileUtils.h"

using namespace tkwupgrade;

namespace {

constexpr int c_nInputAmountStyle = 3;
constexpr int c_nPercentStyle = 1;

} // namespace

TKWAfterJobUpdatePlugin::TKWAfterJobUpdatePlugin(IPRXContextService *context, KDSRecord bidNode)
    : m_context(context), m_bidNode(bidNode)
{
}

TKWAfterJobUpdatePlugin::~TKWAfterJobUpdatePlugin() = default;

void TKWAfterJobUpdatePlugin::doAfterJobUpdate(IPRXJobDataProvider *, KDSModel jobModel)
{
    importGrossRateAndCostIndex(jobModel);
    initOtherItemInputAmounts(jobModel);
    initDeclarePercentsAndSums(jobModel);
    copyPercentToActualPercent(jobModel);
}

QString TKWAfterJobUpdatePlugin::costIndexFileName() const
{
    // A null node, or one without the field, gives the inside file; an HTType of 2 gives the
    // outside one.
    const bool outside = !m_bidNode.isNull() && m_bidNode.hasField(pfnJL_HTType) && m_bidNode.asInteger(pfnJL_HTType) != 0;
    return outside ? c_sCostIndexHTWKDS : c_sCostIndexKDS;
}

void TKWAfterJobUpdatePlugin::importGrossRateAndCostIndex(KDSModel jobModel)
{
    if (!m_context)
        return;
    const QString region = m_context->getRegionName();
    const QString second = m_context->getRegionSecondText();
    const QString corePath = PRXInstallPathUtils::getYFMCoreKDSPath();
    if (fileExists(corePath + c_sJLGJXX))
        TKWSummaryUtls::importGrossRateTypeDict(corePath + c_sJLGJXX, jobModel, region);
    // The gross-rate import above does not depend on this table, so a job without cost indexes
    // still gets its dictionary.
    KDSTable costIndex = businessTable(jobModel, ptnCostIndex);
    if (costIndex.isNull())
        return;
    const QString file = costIndexFileName();
    if (fileExists(corePath + file))
        TKWPeriodUtils::addAjustCostIndex(costIndex, corePath + file, false);
    // The region's file has the same name as the core one and is added after it, so it meets a
    // table that already holds the core rows.
    const QString regionFile = PRXInstallPathUtils::getYFMRegionPath(region, second) + file;
    if (fileExists(regionFile))
        TKWPeriodUtils::addAjustCostIndex(costIndex, regionFile, true);
    // the region name, as the path utilities take it (our context answers it first, the edition second)
    if (region != regionShangHai())
        TKWPeriodUtils::resetCostIndex(costIndex);
}

void TKWAfterJobUpdatePlugin::initOtherItemInputAmounts(KDSModel jobModel)
{
    QStringList tables = {ptnOtherItem, ptnProvisionalAmountDetail, ptnProjectProvisionalResDetail,
                          ptnVisaAndCompensationSummary, ptnOverallServiceCost};
    // Adds the detail tables that the job's own options call for, so the list can differ from job
    // to job.
    tables += TKWPeriodUtils::setNeedDealOtherItemDetailTable(businessTable(jobModel, ptnJL_Option));
    for (const QString &name : tables) {
        KDSTable table = businessTable(jobModel, name);
        if (!schemaHas(table, fieldQuantityCalcStyleID()) || !schemaHas(table, fieldInputAmount())
            || !schemaHas(table, fieldAmount()))
            continue;
        for (int r = 0; r < table.recordCount(); ++r) {
            KDSRecord row = table.record(r);
            // Rows already in input-amount style keep their input amount, which also makes a
            // second run harmless. A null style counts as not yet converted: such a row with
            // Amount 250 ends with input amount 250 and style 3.
            if (!row.isNull(fieldQuantityCalcStyleID()) && row.asInteger(fieldQuantityCalcStyleID()) == c_nInputAmountStyle)
                continue;
            row.setValue(fieldInputAmount(), row.asFloat(fieldAmount()));
            row.setValue(fieldQuantityCalcStyleID(), c_nInputAmountStyle);
        }
    }
}

void TKWAfterJobUpdatePlugin::initDeclarePercentsAndSums(KDSModel jobModel)
{
    TKWDeclareUtils::initMeasureItemDeclarePercent(jobModel);
    KDSTable summary = businessTable(jobModel, ptnSummary);
    if (!schemaHas(summary, fieldDeclareBaseAmount()))
        return;
    // a summary that holds a declared base amount already was initialised before
    if (!summary.locateEx(QStringLiteral("not IsNULL(%1)").arg(fieldDeclareBaseAmount())).isNull())
        return;
    TKWDeclareUtils::initSummaryDeclareBaseAmount(jobModel);
}

void TKWAfterJobUpdatePlugin::copyPercentToActualPercent(KDSModel jobModel)
{
    KDSTable measures = businessTable(jobModel, ptnCSXMMeasureItem);
    if (!schemaHas(measures, fieldQuantityCalcStyleID()))
        return;
    for (int r = 0; r < measures.recordCount(); ++r) {
        KDSRecord bill = measures.record(r);
        // The style is tested twice, on the bill here and on each period row below, because a
        // period can have its own style. Only percent-style rows of percent-style bills are
        // copied.
        if (bill.isNull(fieldQuantityCalcStyleID()) || bill.asInteger(fieldQuantityCalcStyleID()) != c_nPercentStyle)
            continue;
        KDSTable periods = periodRows(bill, fieldPeriodDetail());
        for (int p = 0; !periods.isNull() && p < periods.recordCount(); ++p) {
            KDSRecord row = periods.record(p);
            // A null percent is skipped, so the actual percent is not turned into 0; a percent of
            // 40 gives an actual percent of 40.
            if (!row.hasField(fieldQuantityCalcStyleID()) || !row.hasField(fieldPercent())
                || !row.hasField(fieldActualPercent()) || row.isNull(fieldQuantityCalcStyleID())
                || row.asInteger(fieldQuantityCalcStyleID()) != c_nPercentStyle || row.isNull(fieldPercent()))
                continue;
            row.setValue(fieldActualPercent(), row.asFloat(fieldPercent()));
        }
    }
}
