#pragma once

#include "IPRXBidServiceContioner.h"
#include "TKWService_export.h"

/// The sub-services of an opened measurement bid.
class ITKWBidResourceService;

class TKW_EXPORT ITKWBidServiceContioner : public virtual IPRXBidServiceContioner
{
public:
    /// The editing of the bid's resource summary; made on first request and kept.
    virtual ITKWBidResourceService *getTKWBidResourceService() = 0;
};
