/*
 * Builds the project service and the container of a job on demand and answers later calls from the
 * stored pointers. The container is made on the project service, so asking for the container first
 * also makes the project service. The typed getter casts that same object, so the three getters
 * share one project service. The target is a plain pointer that is stored and handed back.
 */
#include "TKWHTJobService.h"

#include "IVNOServicePlugin.h"
#include "TKWHTJobProJectService.h"
#include "TKWHTJobServiceContainer.h"

#include <memory>

TKWHTJobService::TKWHTJobService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                                 VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord jobNode)
    : PRXBaseJobService(facade, context, owner, plugins, jobNode)
{
}

TKWHTJobService::~TKWHTJobService()
{
    // Only a cast of the service in m_jobProjectService, so it is cleared here and not deleted.
    m_tkwHTJobProjectService = nullptr;
}

IPRXJobProjectService *TKWHTJobService::getJobProjectService()
{
    if (m_jobProjectService)
        return m_jobProjectService;
    IPRXService *owner = getOwner();
    // Without an owner the third argument is null; getServicePlugin() is dereferenced here, so the
    // plug-in must be set before the first call.
    auto projectService = std::make_unique<TKWHTJobProJectService>(
        getServiceFacade(), getContextService(), owner ? owner->getProjectService() : nullptr,
        getServicePlugin()->getBizServicePluginFacade(), getJobNodeRecord());
    projectService->initServicePlugin();
    projectService->setPRXServicePluginFunction(getServicePluginFunction());
    // kept only once it is complete, so that a failure leaves no half-made service behind
    m_jobProjectService = projectService.release();
    return PRXBaseJobService::getJobProjectService();
}

IPRXJobServiceContainer *TKWHTJobService::getJobServiceContainer()
{
    if (!m_jobServiceContainer) {
        IPRXJobProjectService *projectService = getJobProjectService();
        m_jobServiceContainer = new TKWHTJobServiceContainer(this, projectService,
                                                             getServicePlugin()->getBizServicePluginFacade());
    }
    return m_jobServiceContainer;
}

ITKWHTJobProjectService *TKWHTJobService::getTKWHTJobProjectService()
{
    // a failed cast is not kept: the next call casts again
    if (!m_tkwHTJobProjectService)
        m_tkwHTJobProjectService = dynamic_cast<ITKWHTJobProjectService *>(getJobProjectService());
    return m_tkwHTJobProjectService;
}

void TKWHTJobService::setTarget(IPRXJobService *target)
{
    m_target = target;
}

IPRXJobService *TKWHTJobService::getTarget()
{
    return m_target;
}
