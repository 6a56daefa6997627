/*
 * Notes each hook call as text, with the simple arguments it received, and then answers from
 * values or callbacks set by the test. Calls are logged in the order they arrive, so a test can
 * check both sequence and arguments.
 */
#include "FakeBidProjectRegionPlugin.h"

namespace tkwtest {

namespace {
// Also takes the bool arguments, which convert to 1 or 0: allow true with kind 2 is recorded as
// doQueryCanAddPRXJob(1,2).
QString num(int value)
{
    return QString::number(value);
}
} // namespace

void FakeBidProjectRegionPlugin::doQueryCanAddPRXJob(KDSModel, bool &allow, int kind)
{
    // Recorded before the callback runs, so the text shows the value the caller passed in and not
    // the answer.
    calls << QStringLiteral("doQueryCanAddPRXJob(%1,%2)").arg(num(allow), num(kind));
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
    // An unknown key leaves the caller's path as it was, while a key registered with an empty path
    // clears it.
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

} // namespace tkwtest
