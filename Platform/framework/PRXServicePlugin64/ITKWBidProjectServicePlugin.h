#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "prx_export.h"

#include <QString>

class IPRXJobService;

/// The hooks of the measurement product's bid project service that region plug-ins take part in.
class PRX_EXPORT ITKWBidProjectServicePlugin
{
public:
    virtual ~ITKWBidProjectServicePlugin() = default;
    /// Before a pricing job model is converted for the bid.
    virtual void doBeforeConvertPRXJob(KDSModel pricingModel, KDSModel bidModel, bool flag, IPRXJobService *jobService) = 0;
    /// After a pricing job model has been converted into the result model.
    virtual void doAfterConvertPRXJob(KDSModel pricingModel, KDSModel resultModel) = 0;
    /// After a converted pricing job has been added to the bid under its bid node.
    virtual void doAfterAddPRXJobToBid(KDSModel jobModel, KDSRecord bidNode, KDSModel pricingModel, KDSRecord record) = 0;
    /// A region's data file for the key; the path stays empty when no region has one.
    virtual void doGetRegionKDSFileByKey(QString &path, const QString &key) = 0;
    /// The relative name of the bid cost table's schema file for the bid node.
    virtual QString getBidCostSchemaFileName(KDSRecord bidNode, int bidSubType) = 0;
    /// May change the rows of a freshly built bid cost table.
    virtual void dealBidCostTable(KDSTable bidCostTable, KDSRecord bidNode) = 0;
    /// Whether a bid cost row is summed into the contract amount; may set isSum to false.
    virtual void doQueryIsSumContractAmount(KDSRecord bidCostRow, bool &isSum) = 0;
};
