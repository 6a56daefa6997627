#include "TKWBidServiceContioner.h"

#include "TKWBidCostService.h"
#include "TKWBidPreviewService.h"
#include "TKWBidProjectInfoService.h"

#include <memory>

TKWBidServiceContioner::TKWBidServiceContioner(IPRXBidService *bidService, IPRXBidProjectService *projectService,
                                               IVNOBizServiveRegionPluginFacade *regionFacade)
    : PRXBaseBidServiceContioner(bidService, projectService, regionFacade)
{
}

TKWBidServiceContioner::~TKWBidServiceContioner() = default;

IPRXBidCostService *TKWBidServiceContioner::getBidCostService()
{
    if (!m_bidCostService) {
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
