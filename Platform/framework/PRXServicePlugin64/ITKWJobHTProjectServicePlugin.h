#pragma once

#include "KDSDatabase.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "prx_export.h"

#include <QStringList>

/// The hooks of a contract job's apply to its measurement job that region plug-ins take part in.
/// Records come as (contract record, target record) unless named otherwise.
class PRX_EXPORT ITKWJobHTProjectServicePlugin
{
public:
    virtual ~ITKWJobHTProjectServicePlugin() = default;
    virtual void afterSyncNormItem(KDSRecord contractNormItem, KDSRecord targetNormItem) = 0;
    virtual void afterSyncMeasureNormItem(KDSRecord contractNormItem, KDSRecord targetNormItem) = 0;
    /// Adds the names of further tables to mirror.
    virtual void getSyncTableNames(QStringList &tableNames) = 0;
    virtual void afterSyncTables(KDSDatabase &contractDatabase, KDSDatabase &targetDatabase) = 0;
    virtual void afterApplyToJob() = 0;
    virtual bool isSkipAdjustMarketRate(KDSTable targetResources) = 0;
    virtual void afterSyncResource(KDSRecord targetResource, KDSRecord contractResource, bool isCreated) = 0;
    virtual void afterSyncBQItem(KDSRecord contractBill, KDSRecord targetBill, bool isCreated) = 0;
    virtual void afterSyncLMMDetail(KDSRecord contractDetail, KDSRecord targetDetail) = 0;
    virtual void afterSetContractAmount(KDSModel contractModel, KDSRecord bidNode) = 0;
    virtual bool isSumContractAmount(KDSRecord childBidNode) = 0;
    virtual void afterSyncMeasureItem(KDSRecord contractMeasureItem, KDSRecord targetMeasureItem) = 0;
    /// The target row is null when the target has no row of that id.
    virtual void afterSyncSummary(KDSRecord contractSummary, KDSRecord targetSummary) = 0;
};
