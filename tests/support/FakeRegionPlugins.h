#pragma once

#include "FakePluginList.h"
#include "IPRXBidOptionPlugin.h"
#include "IPRXBidProjectServicePlugin.h"
#include "IPRXJobOptionPlugin.h"
#include "ITKWBidProjectServicePlugin.h"
#include "ITKWJobHTProjectServicePlugin.h"
#include "IVNORegionPlugin.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace tkwtest {

/// The plumbing a region plug-in needs when it implements a framework plug-in interface.
class FakeRegionPluginPlumbing : public virtual IPRXServicePlugin
{
public:
    IVNOBizServiveRegionPluginFacade *getBizServicePluginFacade() override { return &m_empty; }
    void doRegisterRegionPlugin() override {}
    void unRegisterRegionPlugin() override {}

private:
    FakeRegionPluginFacade m_empty;
};

/// A region plug-in of the bid project service: it records each hook as "<hook>" in calls, and
/// answers as its members say.
class FakeBidProjectRegionPlugin : public IVNORegionPlugin,
                                   public FakeRegionPluginPlumbing,
                                   public IPRXBidProjectServicePlugin,
                                   public ITKWBidProjectServicePlugin
{
public:
    void doQueryCanAddPRXJob(KDSModel jobModel, bool &allow, int kind) override;
    void doQueryCanAddPRXJobService(IPRXJobService *jobService, bool &allow, int argument) override;
    void doBeforeConvertPRXJob(KDSModel pricingModel, KDSModel bidModel, bool flag, IPRXJobService *jobService) override;
    void doAfterConvertPRXJob(KDSModel pricingModel, KDSModel resultModel) override;
    void doAfterAddPRXJobToBid(KDSModel jobModel, KDSRecord bidNode, KDSModel pricingModel, KDSRecord record) override;
    void doGetRegionKDSFileByKey(QString &path, const QString &key) override;
    QString getBidCostSchemaFileName(KDSRecord bidNode, int bidSubType) override;
    void dealBidCostTable(KDSTable bidCostTable, KDSRecord bidNode) override;
    void doQueryIsSumContractAmount(KDSRecord bidCostRow, bool &isSum) override;

    QStringList calls;
    /// Set the allow answers unless unset; the value each query received is recorded.
    std::function<void(bool &)> canAddJob;
    std::function<void(bool &)> canAddJobService;
    QHash<QString, QString> regionFiles;
    QString schemaFileName;
    std::function<void(bool &)> isSumContractAmount;
};

/// A region plug-in answering option switches of bids and jobs from its values.
class FakeOptionRegionPlugin : public IVNORegionPlugin,
                               public FakeRegionPluginPlumbing,
                               public IPRXBidOptionPlugin,
                               public IPRXJobOptionPlugin
{
public:
    bool getRegionBoolOption(const QString &key, const QString &text, bool defaultValue = false) override;
    bool queryRegionBoolOption(const QString &key, const QString &text, bool &value) override;

    QHash<QString, bool> values;
    QStringList asked;
};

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

    QStringList calls;
    QStringList syncTableNames;
    bool skipAdjustMarketRate = false;
    bool sumContractAmount = true;
};

} // namespace tkwtest
