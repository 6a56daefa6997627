#pragma once

#include "FakeRegionPluginPlumbing.h"
#include "IPRXBidProjectServicePlugin.h"
#include "ITKWBidProjectServicePlugin.h"
#include "IVNORegionPlugin.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace tkwtest {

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

} // namespace tkwtest
