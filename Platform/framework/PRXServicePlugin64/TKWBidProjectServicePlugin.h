#pragma once

#include "ITKWBidProjectServicePlugin.h"
#include "PRXBidProjectServicePlugin.h"

/// The plug-in object of the measurement product's bid project service. Without region plug-ins the
/// hooks do nothing, the region file path stays empty, the schema name is "Bid\JL_BidCost.KDF" and
/// the sum flag keeps its value.
class PRX_EXPORT TKWBidProjectServicePlugin : public PRXBidProjectServicePlugin, public ITKWBidProjectServicePlugin
{
public:
    TKWBidProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade, IPRXBidProjectService *projectService);

    void doBeforeConvertPRXJob(KDSModel pricingModel, KDSModel bidModel, bool flag, IPRXJobService *jobService) override;
    void doAfterConvertPRXJob(KDSModel pricingModel, KDSModel resultModel) override;
    void doAfterAddPRXJobToBid(KDSModel jobModel, KDSRecord bidNode, KDSModel pricingModel, KDSRecord record) override;
    void doGetRegionKDSFileByKey(QString &path, const QString &key) override;
    QString getBidCostSchemaFileName(KDSRecord bidNode, int bidSubType) override;
    void dealBidCostTable(KDSTable bidCostTable, KDSRecord bidNode) override;
    void doQueryIsSumContractAmount(KDSRecord bidCostRow, bool &isSum) override;
};
