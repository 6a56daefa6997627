/*
 * Builds the project service and container of a bid when they are first asked for, and passes the
 * opening of a bid on to the project service. The container is built around the project service,
 * so asking for the container first creates both. The getters return raw pointers that stay owned
 * here, so a caller must not delete them.
 */
#include "PRXBaseBidService.h"

#include "IPRXBidDataProvider.h"
#include "IVNOServicePlugin.h"
#include "PRXBaseBidProjectService.h"
#include "PRXBaseBidServiceContioner.h"
#include "PRXException.h"

#include <memory>

PRXBaseBidService::PRXBaseBidService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                                     VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseService(facade, context, owner, plugins)
{
}

PRXBaseBidService::~PRXBaseBidService()
{
    // The container holds a plain pointer to the project service, so it is deleted while that
    // pointer is still valid.
    delete m_bidServiceContioner;
    m_bidServiceContioner = nullptr;
    delete m_bidProjectService;
    m_bidProjectService = nullptr;
}

IPRXProjectService *PRXBaseBidService::getProjectService()
{
    return getBidProjectService();
}

IPRXBidProjectService *PRXBaseBidService::getBidProjectService()
{
    if (!m_bidProjectService) {
        auto service = std::make_unique<PRXBaseBidProjectService>(getServiceFacade(), getContextService(), this,
                                                                  getServicePlugin()->getBizServicePluginFacade());
        // The member is set only after both setup calls. If one throws, the unique_ptr frees the
        // service and the next request starts afresh.
        service->initServicePlugin();
        service->setPRXServicePluginFunction(getServicePluginFunction());
        m_bidProjectService = service.release();
    }
    return m_bidProjectService;
}

IPRXBidServiceContioner *PRXBaseBidService::getBidServiceContioner()
{
    if (!m_bidServiceContioner) {
        IPRXBidProjectService *projectService = getBidProjectService();
        m_bidServiceContioner = new PRXBaseBidServiceContioner(this, projectService,
                                                               getServicePlugin()->getBizServicePluginFacade());
    }
    return m_bidServiceContioner;
}

bool PRXBaseBidService::open(IPRXBidDataProvider *provider, const QString &path, const QString &password, bool,
                             KDSModel model, bool)
{
    // Owns the provider from the start, so it is deleted if the getter or the check below throws;
    // release then passes it to openBid.
    std::unique_ptr<IPRXBidDataProvider> owned(provider);
    auto *projectService = dynamic_cast<PRXBaseBidProjectService *>(getBidProjectService());
    if (!projectService)
        throw PRXException(QStringLiteral("the bid project service is not one of the framework"), -1);
    projectService->openBid(owned.release(), model, path, password);
    return true;
}
