#include "TKWBidServiceContioner.h"

#include "TKWBidCostService.h"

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
