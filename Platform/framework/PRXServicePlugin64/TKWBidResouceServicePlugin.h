#pragma once

#include "PRXServicePlugin.h"

/// The plug-in object of the measurement product's bid resource editing service; the service
/// registers it while it works and unregisters it before deleting it.
class PRX_EXPORT TKWBidResouceServicePlugin : public PRXServicePlugin
{
public:
    explicit TKWBidResouceServicePlugin(IVNOBizServiveRegionPluginFacade *facade);
};
