/*
 * Builds a job's project service and container when they are first asked for, and opens and closes
 * the job's model through the project service. The container is made on the project service, so
 * asking for the container alone makes both. Opening and closing need the framework's own project
 * service class, because they call its openProjModel and closeProjModel; another implementation of
 * the interface makes them throw.
 */
#include "PRXBaseJobService.h"

#include "IPRXJobDataProvider.h"
#include "IPRXJobServiceContainer.h"
#include "IVNOServicePlugin.h"
#include "PRXBaseJobProjectService.h"
#include "PRXException.h"
#include "PRXBizServiceMakers_p.h"

#include <memory>

namespace {

// A null pointer fails the cast just as a foreign class does; both end in the exception with code
// -1.
PRXBaseJobProjectService *frameworkProjectService(IPRXJobProjectService *projectService)
{
    auto *base = dynamic_cast<PRXBaseJobProjectService *>(projectService);
    if (!base)
        throw PRXException(QStringLiteral("the job project service is not one of the framework"), -1);
    return base;
}

} // namespace

PRXBaseJobService::PRXBaseJobService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                                     VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord jobNode)
    : PRXBaseService(facade, context, owner, plugins)
    , m_jobNode(jobNode)
{
}

PRXBaseJobService::~PRXBaseJobService()
{
    // The container was given the project service when it was made, so it goes while that service
    // still exists.
    delete m_jobServiceContainer;
    m_jobServiceContainer = nullptr;
    // Closing comes before the delete because the detach hooks are virtual: once destruction has
    // reached the framework base, a product's overrides no longer run. A null or foreign service
    // is skipped here instead of raising the exception of frameworkProjectService.
    if (auto *base = dynamic_cast<PRXBaseJobProjectService *>(m_jobProjectService))
        base->closeProjModel();
    delete m_jobProjectService;
    m_jobProjectService = nullptr;
}

IPRXProjectService *PRXBaseJobService::getProjectService()
{
    return getJobProjectService();
}

IPRXJobProjectService *PRXBaseJobService::getJobProjectService()
{
    // The member is set only after the plug-in is made. If a step throws, the unique_ptr frees the
    // half-made service and the next call starts again.
    if (!m_jobProjectService) {
        IPRXService *owner = getOwner();
        auto service = std::make_unique<PRXBaseJobProjectService>(getServiceFacade(), getContextService(),
                                                                  owner ? owner->getProjectService() : nullptr,
                                                                  getServicePlugin()->getBizServicePluginFacade(), m_jobNode);
        service->initServicePlugin();
        service->setPRXServicePluginFunction(getServicePluginFunction());
        m_jobProjectService = service.release();
    }
    return m_jobProjectService;
}

IPRXJobServiceContainer *PRXBaseJobService::getJobServiceContainer()
{
    if (!m_jobServiceContainer) {
        IPRXJobProjectService *projectService = getJobProjectService();
        const auto maker = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().jobServiceContainer,
                                                         "job service containers");
        m_jobServiceContainer = maker(this, projectService, getServicePlugin()->getBizServicePluginFacade());
    }
    return m_jobServiceContainer;
}

bool PRXBaseJobService::open(IPRXJobDataProvider *provider, KDSModel model, const QString &fileName, const QString &,
                             bool, bool)
{
    // Owns the provider before the project service is looked up, so a failure there deletes it;
    // release then hands it to openProjModel.
    std::unique_ptr<IPRXJobDataProvider> owned(provider);
    PRXBaseJobProjectService *projectService = frameworkProjectService(getJobProjectService());
    projectService->openProjModel(owned.release(), model, fileName);
    return true;
}

void PRXBaseJobService::close()
{
    // Tests the member instead of calling the getter, so closing an unused job service does not
    // make a project service.
    if (m_jobProjectService)
        frameworkProjectService(m_jobProjectService)->closeProjModel();
}

IPRXJobInfo *PRXBaseJobService::getJobInfo()
{
    return getJobProjectService()->getJobInfo();
}

IPRXJobContextProxy *PRXBaseJobService::getJobContextProxy()
{
    return getJobProjectService()->getJobContextProxy();
}

KDSRecord PRXBaseJobService::getJobNodeRecord() const
{
    return m_jobNode;
}
