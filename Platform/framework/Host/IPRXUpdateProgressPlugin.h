#pragma once

#include "prx_export.h"

/// The host's listener on opening and upgrading project files. Data providers and readers keep it
/// and hand it on.
class PRX_EXPORT IPRXUpdateProgressPlugin
{
public:
    virtual ~IPRXUpdateProgressPlugin() = default;
};
