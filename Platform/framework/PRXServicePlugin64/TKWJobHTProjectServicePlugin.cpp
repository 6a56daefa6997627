/*
 * Passes the steps of mirroring a contract job into a target job on to the region plug-ins that
 * implement the same interface. The after-hooks and the table name query run every region in
 * facade order; the two yes-or-no queries take the first region's answer or a fixed default. This
 * class implements the interface too, so regionPlugins() leaves the object itself out, which keeps
 * a hook from calling itself without end.
 */
#include "TKWJobHTProjectServicePlugin.h"

namespace {
using Hooks = ITKWJobHTProjectServicePlugin;
} // namespace

TKWJobHTProjectServicePlugin::TKWJobHTProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
    : PRXJobProjectServicePlugin(facade, QStringLiteral("TKWJobHTProjectServicePlugin"))
{
}

// Contract record first, target second; both have the same type, so the compiler would not notice
// a swap.
void TKWJobHTProjectServicePlugin::afterSyncNormItem(KDSRecord contractNormItem, KDSRecord targetNormItem)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSyncNormItem(contractNormItem, targetNormItem);
}

void TKWJobHTProjectServicePlugin::afterSyncMeasureNormItem(KDSRecord contractNormItem, KDSRecord targetNormItem)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSyncMeasureNormItem(contractNormItem, targetNormItem);
}

// All regions work on the caller's one list, which is neither cleared nor checked for duplicates
// here. If two regions append the same name, it is in the list twice.
void TKWJobHTProjectServicePlugin::getSyncTableNames(QStringList &tableNames)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->getSyncTableNames(tableNames);
}

// Both databases go by reference, so each region works on the caller's own objects.
void TKWJobHTProjectServicePlugin::afterSyncTables(KDSDatabase &contractDatabase, KDSDatabase &targetDatabase)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSyncTables(contractDatabase, targetDatabase);
}

void TKWJobHTProjectServicePlugin::afterApplyToJob()
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterApplyToJob();
}

bool TKWJobHTProjectServicePlugin::isSkipAdjustMarketRate(KDSTable targetResources)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    // With several regions only the first decides; the others are not asked. The default false
    // keeps the market rate adjustment on.
    return regions.isEmpty() ? false : regions.first()->isSkipAdjustMarketRate(targetResources);
}

// The target comes before the contract here, the reverse of the other sync hooks. Keep the order
// when copying a call from one of them.
void TKWJobHTProjectServicePlugin::afterSyncResource(KDSRecord targetResource, KDSRecord contractResource, bool isCreated)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSyncResource(targetResource, contractResource, isCreated);
}

// Here the contract bill comes first again; isCreated is passed through unchanged.
void TKWJobHTProjectServicePlugin::afterSyncBQItem(KDSRecord contractBill, KDSRecord targetBill, bool isCreated)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSyncBQItem(contractBill, targetBill, isCreated);
}

void TKWJobHTProjectServicePlugin::afterSyncLMMDetail(KDSRecord contractDetail, KDSRecord targetDetail)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSyncLMMDetail(contractDetail, targetDetail);
}

void TKWJobHTProjectServicePlugin::afterSetContractAmount(KDSModel contractModel, KDSRecord bidNode)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSetContractAmount(contractModel, bidNode);
}

bool TKWJobHTProjectServicePlugin::isSumContractAmount(KDSRecord childBidNode)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    // The default is true, the opposite of isSkipAdjustMarketRate, so without regions a child's
    // amount counts. A first region answering false wins even if a second would say true.
    return regions.isEmpty() ? true : regions.first()->isSumContractAmount(childBidNode);
}

void TKWJobHTProjectServicePlugin::afterSyncMeasureItem(KDSRecord contractMeasureItem, KDSRecord targetMeasureItem)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSyncMeasureItem(contractMeasureItem, targetMeasureItem);
}

// Like the other notifications, it returns nothing, so a region can act only through the records
// it is given.
void TKWJobHTProjectServicePlugin::afterSyncSummary(KDSRecord contractSummary, KDSRecord targetSummary)
{
    const QList<Hooks *> regions = regionPlugins<Hooks>();
    for (Hooks *region : regions)
        region->afterSyncSummary(contractSummary, targetSummary);
}
