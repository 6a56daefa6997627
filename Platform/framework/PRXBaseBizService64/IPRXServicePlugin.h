#pragma once

#include "IVNOServicePlugin.h"
#include "prx_export.h"

/// A plug-in object of the framework: it answers its hooks from the region plug-ins of its facade
/// that implement the same hook interface, and otherwise with the framework's defaults.
class PRX_EXPORT IPRXServicePlugin : public virtual IVNOServicePlugin
{
public:
    /// Lets the region plug-ins take part; brackets with unRegisterRegionPlugin.
    virtual void doRegisterRegionPlugin() = 0;
    virtual void unRegisterRegionPlugin() = 0;
};
