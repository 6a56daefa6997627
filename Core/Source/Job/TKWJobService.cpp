/*
 * Builds the job's project service and container on first request and keeps them. Creation is
 * split: getJobProjectService picks the class, and keepJobProjectService completes and stores the
 * object, so a derived service can override the first and reuse the second. The container and the
 * typed getter both go through the virtual getJobProjectService and so work on whichever class was
 * picked.
 */
#include "TKWJobService.h"

#include "IVNOServicePlugin.h"
#include "TKWJobProjectService.h"
#include "TKWJobServiceContainer.h"

TKWJobService::TKWJobService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                             VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord jobNode)
    : PRXBaseJobService(facade, context, owner, plugins, jobNode)
{
}

TKWJobService::~TKWJobService()
{
    m_tkwJobProjectService = nullptr;
}

IPRXProjectService *TKWJobService::ownerProjectService()
{
    IPRXService *owner = getOwner();
    return owner ? owner->getProjectService() : nullptr;
}

IVNOBizServiveRegionPluginFacade *TKWJobService::regionPluginFacade() const
{
    // getServicePlugin() is dereferenced, so the job service needs its plug-in before the first
    // project service or container is asked for.
    return getServicePlugin()->getBizServicePluginFacade();
}

IPRXJobProjectService *TKWJobService::keepJobProjectService(std::unique_ptr<PRXBaseJobProjectService> projectService)
{
    // A throw here or in the next call destroys the service and leaves m_jobProjectService null,
    // so the next request builds a new one.
    projectService->initServicePlugin();
    projectService->setPRXServicePluginFunction(getServicePluginFunction());
    // kept only once it is complete, so that a failure leaves no half-made service behind
    m_jobProjectService = projectService.release();
    return PRXBaseJobService::getJobProjectService();
}

IPRXJobProjectService *TKWJobService::getJobProjectService()
{
    if (m_jobProjectService)
        return m_jobProjectService;
    return keepJobProjectService(std::make_unique<TKWJobProjectService>(getServiceFacade(), getContextService(),
                                                                        ownerProjectService(), regionPluginFacade(),
                                                                        getJobNodeRecord()));
}

IPRXJobServiceContainer *TKWJobService::getJobServiceContainer()
{
    if (!m_jobServiceContainer) {
        // Made before the container, so a failure here leaves m_jobServiceContainer null.
        IPRXJobProjectService *projectService = getJobProjectService();
        m_jobServiceContainer = new TKWJobServiceContainer(this, projectService, regionPluginFacade());
    }
    return m_jobServiceContainer;
}

ITKWJobProJectService *TKWJobService::getTKWJobProjectService()
{
    // a failed cast is not kept: the next call casts again
    if (!m_tkwJobProjectService)
        m_tkwJobProjectService = dynamic_cast<ITKWJobProJectService *>(getJobProjectService());
    return m_tkwJobProjectService;
}
