#pragma once

#include "prx_export.h"

/// The host's password query for protected project files. The readers keep it and hand it on.
class PRX_EXPORT IPRXQueryPasswordPlugin
{
public:
    virtual ~IPRXQueryPasswordPlugin() = default;
};
