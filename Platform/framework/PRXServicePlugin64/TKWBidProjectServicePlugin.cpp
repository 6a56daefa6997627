/*
 * Forwards the bid project hooks to the region plug-ins that implement
 * ITKWBidProjectServicePlugin. Each method fetches the regions anew, so a plug-in added to the
 * facade takes part from the next call on. Notifications and by-reference queries reach every
 * region, while the schema name comes from the first one alone.
 */
#include "TKWBidProjectServicePlugin.h"

TKWBidProjectServicePlugin::TKWBidProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade,
                                                       IPRXBidProjectService *projectService)
    : PRXBidProjectServicePlugin(facade, projectService, QStringLiteral("TKWBidProjectServicePlugin"))
{
}

// Every region gets the same models, flag and job service, in facade order.
void TKWBidProjectServicePlugin::doBeforeConvertPRXJob(KDSModel pricingModel, KDSModel bidModel, bool flag,
                                                       IPRXJobService *jobService)
{
    const QList<ITKWBidProjectServicePlugin *> regions = regionPlugins<ITKWBidProjectServicePlugin>();
    for (ITKWBidProjectServicePlugin *region : regions)
        region->doBeforeConvertPRXJob(pricingModel, bidModel, flag, jobService);
}

void TKWBidProjectServicePlugin::doAfterConvertPRXJob(KDSModel pricingModel, KDSModel resultModel)
{
    const QList<ITKWBidProjectServicePlugin *> regions = regionPlugins<ITKWBidProjectServicePlugin>();
    for (ITKWBidProjectServicePlugin *region : regions)
        region->doAfterConvertPRXJob(pricingModel, resultModel);
}

// The regions run one after another, so a later one sees what an earlier one changed in the shared
// data.
void TKWBidProjectServicePlugin::doAfterAddPRXJobToBid(KDSModel jobModel, KDSRecord bidNode, KDSModel pricingModel,
                                                       KDSRecord record)
{
    const QList<ITKWBidProjectServicePlugin *> regions = regionPlugins<ITKWBidProjectServicePlugin>();
    for (ITKWBidProjectServicePlugin *region : regions)
        region->doAfterAddPRXJobToBid(jobModel, bidNode, pricingModel, record);
}

// The path is passed on as the caller gave it and is not cleared here. Each region sees what the
// one before left, so the last one to write it decides.
void TKWBidProjectServicePlugin::doGetRegionKDSFileByKey(QString &path, const QString &key)
{
    const QList<ITKWBidProjectServicePlugin *> regions = regionPlugins<ITKWBidProjectServicePlugin>();
    for (ITKWBidProjectServicePlugin *region : regions)
        region->doGetRegionKDSFileByKey(path, key);
}

QString TKWBidProjectServicePlugin::getBidCostSchemaFileName(KDSRecord bidNode, int bidSubType)
{
    const QList<ITKWBidProjectServicePlugin *> regions = regionPlugins<ITKWBidProjectServicePlugin>();
    // Only the first region is asked. Its answer is returned even if empty; the default below
    // applies only when there is no region at all.
    if (!regions.isEmpty())
        return regions.first()->getBidCostSchemaFileName(bidNode, bidSubType);
    return QStringLiteral("Bid\\JL_BidCost.KDF");
}

void TKWBidProjectServicePlugin::dealBidCostTable(KDSTable bidCostTable, KDSRecord bidNode)
{
    const QList<ITKWBidProjectServicePlugin *> regions = regionPlugins<ITKWBidProjectServicePlugin>();
    for (ITKWBidProjectServicePlugin *region : regions)
        region->dealBidCostTable(bidCostTable, bidNode);
}

// Unlike the base class's queries, this one sets no starting value, so the caller must initialise
// isSum. With true passed in and no region, it stays true.
void TKWBidProjectServicePlugin::doQueryIsSumContractAmount(KDSRecord bidCostRow, bool &isSum)
{
    const QList<ITKWBidProjectServicePlugin *> regions = regionPlugins<ITKWBidProjectServicePlugin>();
    for (ITKWBidProjectServicePlugin *region : regions)
        region->doQueryIsSumContractAmount(bidCostRow, isSum);
}
