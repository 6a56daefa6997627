#pragma once

#include "IPRXBidOptionPlugin.h"
#include "PRXRegionOptionPlugin.h"

/// The option plug-in of a bid.
class PRX_EXPORT PRXBidOptionPlugin : public PRXRegionOptionPlugin<IPRXBidOptionPlugin>
{
public:
    explicit PRXBidOptionPlugin(IVNOBizServiveRegionPluginFacade *facade);
};
