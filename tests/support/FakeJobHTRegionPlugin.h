#pragma once

#include "ITKWJobHTProjectServicePlugin.h"
#include "IVNORegionPlugin.h"

#include <QStringList>

namespace tkwtest {

/// A region plug-in of a contract job's apply: it records each hook and answers as its members say.
class FakeJobHTRegionPlugin : public IVNORegionPlugin, public ITKWJobHTProjectServicePlugin
{
public:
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

    // The hooks with an isCreated argument add it as 1 or 0, for example "afterSyncResource(1)"
    // for a created resource.
    QStringList calls;
    // Appended to the list that getSyncTableNames receives; empty adds nothing.
    QStringList syncTableNames;
    bool skipAdjustMarketRate = false;
    bool sumContractAmount = true;
};

} // namespace tkwtest
