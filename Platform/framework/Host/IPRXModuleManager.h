#pragma once

#include "prx_export.h"

/// The host's manager of its modules; the service facade keeps it for the host.
class PRX_EXPORT IPRXModuleManager
{
public:
    virtual ~IPRXModuleManager() = default;
};
