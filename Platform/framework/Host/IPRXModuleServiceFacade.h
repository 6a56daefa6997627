#pragma once

#include "prx_export.h"

/// A service facade of another module of the host; the service facade keeps it for the host.
class PRX_EXPORT IPRXModuleServiceFacade
{
public:
    virtual ~IPRXModuleServiceFacade() = default;
};
