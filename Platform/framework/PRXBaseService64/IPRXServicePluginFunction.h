#pragma once

#include "prx_export.h"

/// The functions a service offers to the plug-ins of its sub-services. Project services receive it
/// from their owner and hand it on; its operations belong to the service that made it.
class PRX_EXPORT IPRXServicePluginFunction
{
public:
    virtual ~IPRXServicePluginFunction() = default;
};
