/*
 * Logs the hooks of a job synchronisation in the order they are called, so that a test can compare
 * the whole sequence. Most hooks do nothing else; a few also answer from members the test sets
 * beforehand. The records passed in are neither read nor changed.
 */
#include "FakeJobHTRegionPlugin.h"

namespace tkwtest {

namespace {
// A bool converts to 1 or 0, so a newly created resource is logged as afterSyncResource(1) and an
// existing one as afterSyncResource(0).
QString num(int value)
{
    return QString::number(value);
}
} // namespace

void FakeJobHTRegionPlugin::afterSyncNormItem(KDSRecord, KDSRecord) { calls << QStringLiteral("afterSyncNormItem"); }
void FakeJobHTRegionPlugin::afterSyncMeasureNormItem(KDSRecord, KDSRecord) { calls << QStringLiteral("afterSyncMeasureNormItem"); }

void FakeJobHTRegionPlugin::getSyncTableNames(QStringList &tableNames)
{
    calls << QStringLiteral("getSyncTableNames");
    // Appends to the list, so table names the caller has already put there are kept.
    tableNames << syncTableNames;
}

void FakeJobHTRegionPlugin::afterSyncTables(KDSDatabase &, KDSDatabase &) { calls << QStringLiteral("afterSyncTables"); }
void FakeJobHTRegionPlugin::afterApplyToJob() { calls << QStringLiteral("afterApplyToJob"); }

bool FakeJobHTRegionPlugin::isSkipAdjustMarketRate(KDSTable)
{
    calls << QStringLiteral("isSkipAdjustMarketRate");
    // The answer is the same for any table, as the argument is ignored.
    return skipAdjustMarketRate;
}

void FakeJobHTRegionPlugin::afterSyncResource(KDSRecord, KDSRecord, bool isCreated)
{
    calls << QStringLiteral("afterSyncResource(%1)").arg(num(isCreated));
}

void FakeJobHTRegionPlugin::afterSyncBQItem(KDSRecord, KDSRecord, bool isCreated)
{
    calls << QStringLiteral("afterSyncBQItem(%1)").arg(num(isCreated));
}

void FakeJobHTRegionPlugin::afterSyncLMMDetail(KDSRecord, KDSRecord) { calls << QStringLiteral("afterSyncLMMDetail"); }
void FakeJobHTRegionPlugin::afterSetContractAmount(KDSModel, KDSRecord) { calls << QStringLiteral("afterSetContractAmount"); }

bool FakeJobHTRegionPlugin::isSumContractAmount(KDSRecord)
{
    calls << QStringLiteral("isSumContractAmount");
    return sumContractAmount;
}

void FakeJobHTRegionPlugin::afterSyncMeasureItem(KDSRecord, KDSRecord) { calls << QStringLiteral("afterSyncMeasureItem"); }
void FakeJobHTRegionPlugin::afterSyncSummary(KDSRecord, KDSRecord) { calls << QStringLiteral("afterSyncSummary"); }

} // namespace tkwtest
