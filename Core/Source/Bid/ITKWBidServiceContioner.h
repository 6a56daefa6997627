#pragma once

#include "IPRXBidServiceContioner.h"
#include "TKWService_export.h"

/// The sub-services of an opened measurement bid.
class TKW_EXPORT ITKWBidServiceContioner : public virtual IPRXBidServiceContioner
{
};
