#pragma once

#include "IPRXBidService.h"
#include "TKWService_export.h"

class ITKWBidProjectService;
class ITKWBidServiceContioner;

/// The service through which the host opens a measurement bid.
class TKW_EXPORT ITKWBidService : public virtual IPRXBidService
{
public:
    /// The bid service container as the product's; made on first request.
    virtual ITKWBidServiceContioner *getTKWBidServiceContioner() = 0;
    /// The bid project service as the product's; made on first request.
    virtual ITKWBidProjectService *getTKWBidProjectService() = 0;
};
