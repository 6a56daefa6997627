/*
 * Hands out the bid's project service and its service container, building each on the first
 * request and reusing it afterwards. The container is given the project service, so asking for the
 * container first builds both. The TKW getters cast these same objects to their TKW interfaces and
 * remember the result.
 */
#include "TKWBidService.h"

#include "IVNOServicePlugin.h"
#include "TKWBidProjectService.h"
#include "TKWBidServiceContioner.h"

#include <memory>

TKWBidService::TKWBidService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                             VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseBidService(facade, context, owner, plugins)
{
}

TKWBidService::~TKWBidService()
{
    // These are second pointers to objects held elsewhere, so they are cleared and not deleted.
    m_tkwBidServiceContioner = nullptr;
    m_tkwBidProjectService = nullptr;
}

IPRXBidProjectService *TKWBidService::getBidProjectService()
{
    if (!m_bidProjectService) {
        // Held by a unique_ptr until it is set up: if a step throws, the service is deleted and
        // m_bidProjectService stays null.
        auto service = std::make_unique<TKWBidProjectService>(getServiceFacade(), getContextService(), this,
                                                              getServicePlugin()->getBizServicePluginFacade());
        service->initServicePlugin();
        service->setPRXServicePluginFunction(getServicePluginFunction());
        m_bidProjectService = service.release();
    }
    return m_bidProjectService;
}

IPRXBidServiceContioner *TKWBidService::getBidServiceContioner()
{
    if (!m_bidServiceContioner) {
        IPRXBidProjectService *projectService = getBidProjectService();
        m_bidServiceContioner = new TKWBidServiceContioner(this, projectService,
                                                           getServicePlugin()->getBizServicePluginFacade());
    }
    return m_bidServiceContioner;
}

ITKWBidServiceContioner *TKWBidService::getTKWBidServiceContioner()
{
    if (!m_tkwBidServiceContioner)
        m_tkwBidServiceContioner = dynamic_cast<ITKWBidServiceContioner *>(getBidServiceContioner());
    return m_tkwBidServiceContioner;
}

ITKWBidProjectService *TKWBidService::getTKWBidProjectService()
{
    if (!m_tkwBidProjectService)
        m_tkwBidProjectService = dynamic_cast<ITKWBidProjectService *>(getBidProjectService());
    return m_tkwBidProjectService;
}
