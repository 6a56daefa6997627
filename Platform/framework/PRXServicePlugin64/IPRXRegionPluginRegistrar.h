#pragma once

#include "prx_export.h"

class IVNOService;

/// A region plug-in that adds itself to the plug-in lists of a service while the service's plug-in
/// object is registered, and takes itself out again when it is unregistered.
class PRX_EXPORT IPRXRegionPluginRegistrar
{
public:
    virtual ~IPRXRegionPluginRegistrar() = default;
    virtual void registerToService(IVNOService *service) = 0;
    virtual void unregisterFromService(IVNOService *service) = 0;
};
