#pragma once

#include "prx_export.h"

class IPRXJobOptionPlugin;
class IVNOBizServiveRegionPluginFacade;

/// The option switches of an opened job, answered through the option's plug-in.
class PRX_EXPORT IPRXJobOption
{
public:
    virtual ~IPRXJobOption() = default;
    virtual void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) = 0;
    /// Null before LoadServicePlugin.
    virtual IPRXJobOptionPlugin *getServicePlugin() = 0;
};
