#pragma once

#include "IPRXJobOptionPlugin.h"
#include "PRXRegionOptionPlugin.h"

/// The option plug-in of a job.
class PRX_EXPORT PRXJobOptionPlugin : public PRXRegionOptionPlugin<IPRXJobOptionPlugin>
{
public:
    explicit PRXJobOptionPlugin(IVNOBizServiveRegionPluginFacade *facade);
};
