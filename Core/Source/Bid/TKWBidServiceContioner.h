#pragma once

#include "ITKWBidServiceContioner.h"
#include "PRXBaseBidServiceContioner.h"
#include "TKWService_export.h"

/// The sub-services of an opened measurement bid, kept by the framework base and released by it.
class TKW_EXPORT TKWBidServiceContioner : public PRXBaseBidServiceContioner, public ITKWBidServiceContioner
{
public:
    TKWBidServiceContioner(IPRXBidService *bidService, IPRXBidProjectService *projectService,
                           IVNOBizServiveRegionPluginFacade *regionFacade);
    ~TKWBidServiceContioner() override;
};
