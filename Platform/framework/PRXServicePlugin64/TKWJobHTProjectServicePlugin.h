#pragma once

#include "ITKWJobHTProjectServicePlugin.h"
#include "PRXJobProjectServicePlugin.h"

/// The plug-in object of a contract job's project service. Without region plug-ins every child is
/// summed (isSumContractAmount true), market rates are adjusted (isSkipAdjustMarketRate false), no
/// further table is mirrored and the other hooks do nothing.
class PRX_EXPORT TKWJobHTProjectServicePlugin : public PRXJobProjectServicePlugin, public ITKWJobHTProjectServicePlugin
{
public:
    explicit TKWJobHTProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade);

    void afterSyncNormItem(KDSRecord contractNormItem, KDSRecord targetNormItem) override;
    void afterSyncMeasureNormItem(KDSRecord contractNormItem, KDSRecord targetNormItem) override;
    void getSyncTableNames(QStringList &tableNames) override;
    void afterSyncTables(KDSDatabase &contractDatabase, KDSDatabase &targetDatabase) override;
    void afterApplyToJob() override;
    bool isSkipAdjustMarketRate(KDSTable targetResources) override;
    void afterSyncResource(KDSRecord targetResource, KDSRecord contractResource, bool isCreated) override;
    void afterSyncBQItem(KDSRecord contractBill, KDSRecord targetBill, bool isCreated) override;
    void afterSyncLMMDetail(KDSRecord contractDetail, KDSRecord targetDetail) override;
    void afterSetContractAmount(KDSModel contractModel, KDSRecord bidNode) override;
    bool isSumContractAmount(KDSRecord childBidNode) override;
    void afterSyncMeasureItem(KDSRecord contractMeasureItem, KDSRecord targetMeasureItem) override;
    void afterSyncSummary(KDSRecord contractSummary, KDSRecord targetSummary) override;
};
