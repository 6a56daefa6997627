/*
 * Hook bodies of three region plug-in fakes that let a test see which hooks were called and steer
 * their answers. The bid project and contract job fakes append a text per hook to calls, in call
 * order, some with plain arguments in brackets. Hooks with an in-out flag log the value they were
 * handed before they change it, so the log shows the caller's input and not the fake's answer. The
 * option fake records its keys in asked instead. Nothing here clears these lists, so a test that
 * reuses a fake has to clear them between steps.
 */
#include "FakeRegionPlugins.h"

namespace tkwtest {

namespace {
// A bool argument widens to int, so true is logged as 1 and false as 0: allow true with kind 2
// gives "doQueryCanAddPRXJob(1,2)".
QString num(int value)
{
    return QString::number(value);
}
} // namespace

void FakeBidProjectRegionPlugin::doQueryCanAddPRXJob(KDSModel, bool &allow, int kind)
{
    calls << QStringLiteral("doQueryCanAddPRXJob(%1,%2)").arg(num(allow), num(kind));
    // Calling an empty std::function throws, hence the test; without a callback the caller's allow
    // stays as it came in.
    if (canAddJob)
        canAddJob(allow);
}

void FakeBidProjectRegionPlugin::doQueryCanAddPRXJobService(IPRXJobService *, bool &allow, int argument)
{
    calls << QStringLiteral("doQueryCanAddPRXJobService(%1,%2)").arg(num(allow), num(argument));
    if (canAddJobService)
        canAddJobService(allow);
}

void FakeBidProjectRegionPlugin::doBeforeConvertPRXJob(KDSModel, KDSModel, bool flag, IPRXJobService *)
{
    calls << QStringLiteral("doBeforeConvertPRXJob(%1)").arg(num(flag));
}

void FakeBidProjectRegionPlugin::doAfterConvertPRXJob(KDSModel, KDSModel)
{
    calls << QStringLiteral("doAfterConvertPRXJob");
}

void FakeBidProjectRegionPlugin::doAfterAddPRXJobToBid(KDSModel, KDSRecord bidNode, KDSModel, KDSRecord)
{
    calls << QStringLiteral("doAfterAddPRXJobToBid(%1)").arg(bidNode.id());
}

void FakeBidProjectRegionPlugin::doGetRegionKDSFileByKey(QString &path, const QString &key)
{
    calls << QStringLiteral("doGetRegionKDSFileByKey(%1)").arg(key);
    // An unknown key leaves path as the caller set it.
    if (regionFiles.contains(key))
        path = regionFiles.value(key);
}

QString FakeBidProjectRegionPlugin::getBidCostSchemaFileName(KDSRecord, int bidSubType)
{
    calls << QStringLiteral("getBidCostSchemaFileName(%1)").arg(bidSubType);
    return schemaFileName;
}

void FakeBidProjectRegionPlugin::dealBidCostTable(KDSTable, KDSRecord bidNode)
{
    calls << QStringLiteral("dealBidCostTable(%1)").arg(bidNode.id());
}

void FakeBidProjectRegionPlugin::doQueryIsSumContractAmount(KDSRecord, bool &isSum)
{
    calls << QStringLiteral("doQueryIsSumContractAmount(%1)").arg(num(isSum));
    if (isSumContractAmount)
        isSumContractAmount(isSum);
}

// A key missing from values yields defaultValue, while one stored as false yields false even when
// the default is true.
bool FakeOptionRegionPlugin::getRegionBoolOption(const QString &key, const QString &text, bool defaultValue)
{
    bool value = defaultValue;
    return queryRegionBoolOption(key, text, value) ? value : defaultValue;
}

bool FakeOptionRegionPlugin::queryRegionBoolOption(const QString &key, const QString &, bool &value)
{
    // Recorded before the lookup, so keys without an answer show up as well.
    asked << key;
    if (!values.contains(key))
        return false;
    value = values.value(key);
    return true;
}

void FakeJobHTRegionPlugin::afterSyncNormItem(KDSRecord, KDSRecord) { calls << QStringLiteral("afterSyncNormItem"); }
void FakeJobHTRegionPlugin::afterSyncMeasureNormItem(KDSRecord, KDSRecord) { calls << QStringLiteral("afterSyncMeasureNormItem"); }

void FakeJobHTRegionPlugin::getSyncTableNames(QStringList &tableNames)
{
    calls << QStringLiteral("getSyncTableNames");
    // Appends to the caller's list, so names already in it stay.
    tableNames << syncTableNames;
}

void FakeJobHTRegionPlugin::afterSyncTables(KDSDatabase &, KDSDatabase &) { calls << QStringLiteral("afterSyncTables"); }
void FakeJobHTRegionPlugin::afterApplyToJob() { calls << QStringLiteral("afterApplyToJob"); }

bool FakeJobHTRegionPlugin::isSkipAdjustMarketRate(KDSTable)
{
    calls << QStringLiteral("isSkipAdjustMarketRate");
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
