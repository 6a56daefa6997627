/*
 * Asks the region plug-ins, in facade order, whether a job may join a bid, passing one shared flag
 * through them.
 */
#include "PRXBidProjectServicePlugin.h"

PRXBidProjectServicePlugin::PRXBidProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade,
                                                       IPRXBidProjectService *projectService, const QString &className)
    : PRXServicePlugin(facade, className)
    , m_projectService(projectService)
{
}

void PRXBidProjectServicePlugin::doQueryCanAddPRXJob(KDSModel jobModel, bool &allow, int kind)
{
    // The caller's value is overwritten, so the flag needs no setting beforehand. The loop does
    // not stop at a refusal: if one region sets false and a later one sets true, the answer is
    // true.
    allow = true;
    const QList<IPRXBidProjectServicePlugin *> regions = regionPlugins<IPRXBidProjectServicePlugin>();
    for (IPRXBidProjectServicePlugin *region : regions)
        region->doQueryCanAddPRXJob(jobModel, allow, kind);
}

void PRXBidProjectServicePlugin::doQueryCanAddPRXJobService(IPRXJobService *jobService, bool &allow, int argument)
{
    // Same rule as doQueryCanAddPRXJob: with no region plug-in the answer stays true.
    allow = true;
    const QList<IPRXBidProjectServicePlugin *> regions = regionPlugins<IPRXBidProjectServicePlugin>();
    for (IPRXBidProjectServicePlugin *region : regions)
        region->doQueryCanAddPRXJobService(jobService, allow, argument);
}

IPRXBidProjectService *PRXBidProjectServicePlugin::getBidProjectService() const
{
    return m_projectService;
}
