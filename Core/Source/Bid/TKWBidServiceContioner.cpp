/*
 * Builds the sub-services of a bid on demand and hands out the same instance afterwards. Cost,
 * preview and project information services start from the project service, the resource service
 * from the bid service, and each gets the region plug-ins before it is stored. The preview service
 * also pulls in two of the others, so asking for it can create three services.
 */
#include "TKWBidServiceContioner.h"

#include "TKWBidCostService.h"
#include "TKWBidPreviewService.h"
#include "TKWBidProjectInfoService.h"
#include "TKWBidResourceService.h"

#include <memory>

TKWBidServiceContioner::TKWBidServiceContioner(IPRXBidService *bidService, IPRXBidProjectService *projectService,
                                               IVNOBizServiveRegionPluginFacade *regionFacade)
    : PRXBaseBidServiceContioner(bidService, projectService, regionFacade)
{
}

TKWBidServiceContioner::~TKWBidServiceContioner()
{
    // Runs before the base destructor, so the resource service goes while the base part is still
    // whole.
    m_bidResourceService.reset();
}

IPRXBidCostService *TKWBidServiceContioner::getBidCostService()
{
    if (!m_bidCostService) {
        // Held locally until the plug-ins are loaded: an exception frees it and leaves the member
        // null, so the next call starts over.
        auto service = std::make_unique<TKWBidCostService>(getBidProjectService());
        service->LoadServicePlugin(getRegionPluginFacade());
        m_bidCostService = service.release();
    }
    return m_bidCostService;
}

IPRXBidPreviewService *TKWBidServiceContioner::getBidPreviewService()
{
    if (!m_bidPreviewService) {
        auto service = std::make_unique<TKWBidPreviewService>(getBidProjectService());
        // A statement of its own fixes the order: project information exists before
        // getBidCostService runs.
        IPRXProjectInfoService *projectInfo = getProjectInfoService();
        service->init(getBidCostService(), projectInfo);
        service->LoadServicePlugin(getRegionPluginFacade());
        m_bidPreviewService = service.release();
    }
    return m_bidPreviewService;
}

IPRXProjectInfoService *TKWBidServiceContioner::getProjectInfoService()
{
    if (!m_projectInfoService) {
        auto service = std::make_unique<TKWBidProjectInfoService>(getBidProjectService());
        service->LoadServicePlugin(getRegionPluginFacade());
        m_projectInfoService = service.release();
    }
    return m_projectInfoService;
}

ITKWBidResourceService *TKWBidServiceContioner::getTKWBidResourceService()
{
    if (!m_bidResourceService) {
        auto service = std::make_unique<TKWBidResourceService>(getBidService());
        service->initBidResServicePlugin(getRegionPluginFacade());
        m_bidResourceService = std::move(service);
    }
    return m_bidResourceService.get();
}

PRXBidResourceService *TKWBidServiceContioner::getBidResourceService()
{
    // Called only to fill the member, which is then returned as the framework type.
    getTKWBidResourceService();
    return m_bidResourceService.get();
}
