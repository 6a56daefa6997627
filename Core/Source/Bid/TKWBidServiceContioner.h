#pragma once

#include "ITKWBidServiceContioner.h"
#include "PRXBaseBidServiceContioner.h"
#include "TKWService_export.h"

#include <memory>

class TKWBidResourceService;

/// The sub-services of an opened measurement bid: each made on first request and kept, the bid cost,
/// preview and project information services by the framework base, which releases them.
class TKW_EXPORT TKWBidServiceContioner : public PRXBaseBidServiceContioner, public ITKWBidServiceContioner
{
public:
    TKWBidServiceContioner(IPRXBidService *bidService, IPRXBidProjectService *projectService,
                           IVNOBizServiveRegionPluginFacade *regionFacade);
    ~TKWBidServiceContioner() override;

    /// A TKWBidCostService given the region plug-ins.
    IPRXBidCostService *getBidCostService() override;
    /// A TKWBidPreviewService given the project information and bid cost services (asked in this
    /// order) and the region plug-ins.
    IPRXBidPreviewService *getBidPreviewService() override;
    /// A TKWBidProjectInfoService given the region plug-ins.
    IPRXProjectInfoService *getProjectInfoService() override;
    /// A TKWBidResourceService of the bid service, given the region plug-ins; owned by the container.
    ITKWBidResourceService *getTKWBidResourceService() override;
    /// The same service, as the framework's.
    PRXBidResourceService *getBidResourceService() override;

private:
    std::unique_ptr<TKWBidResourceService> m_bidResourceService;
};
