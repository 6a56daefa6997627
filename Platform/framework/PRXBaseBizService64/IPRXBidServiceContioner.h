#pragma once

#include "prx_export.h"

class IPRXBidCostService;
class IPRXBidPreviewService;
class IPRXProjectInfoService;

/// The sub-services of an opened bid. Each is kept once made and released with the container.
class PRX_EXPORT IPRXBidServiceContioner
{
public:
    virtual ~IPRXBidServiceContioner() = default;
    virtual IPRXBidCostService *getBidCostService() = 0;
    virtual IPRXBidPreviewService *getBidPreviewService() = 0;
    virtual IPRXProjectInfoService *getProjectInfoService() = 0;
};
