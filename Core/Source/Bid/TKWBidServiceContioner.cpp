#include "TKWBidServiceContioner.h"

TKWBidServiceContioner::TKWBidServiceContioner(IPRXBidService *bidService, IPRXBidProjectService *projectService,
                                               IVNOBizServiveRegionPluginFacade *regionFacade)
    : PRXBaseBidServiceContioner(bidService, projectService, regionFacade)
{
}

TKWBidServiceContioner::~TKWBidServiceContioner() = default;
