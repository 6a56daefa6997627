#pragma once

#include "IPRXBidProjectService.h"
#include "TKWService_export.h"

class ITKWBidProjectServicePlugin;

/// The working object of an opened measurement bid.
class TKW_EXPORT ITKWBidProjectService : public virtual IPRXBidProjectService
{
public:
    /// The service's plug-in as the product's plug-in; null before the service has its plug-in.
    virtual ITKWBidProjectServicePlugin *getTKWServicePlugin() = 0;
    /// Whether the rates of the bid go into its jobs with tax (the bid's JL_Option); false when the bid
    /// offers no load-rate options.
    virtual bool isLoadTaxRate() = 0;
    /// Whether the rates of the bid go into its jobs; true when the bid offers no load-rate options.
    virtual bool isLoadRate() = 0;
    /// Whether the tax ratios of the bid go into its jobs; false when the bid offers no load-rate options.
    virtual bool isLoadTaxRatio() = 0;
    virtual void setisLoadTaxRate(bool value) = 0;
    virtual void setisLoadRate(bool value) = 0;
    virtual void setisLoadTaxRatio(bool value) = 0;
    virtual void setFlag(bool flag) = 0;
    virtual bool getFlag() = 0;
};
