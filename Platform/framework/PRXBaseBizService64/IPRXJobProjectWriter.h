#pragma once

#include "prx_export.h"

/// Writes a job project's file.
class PRX_EXPORT IPRXJobProjectWriter
{
public:
    virtual ~IPRXJobProjectWriter() = default;
};
