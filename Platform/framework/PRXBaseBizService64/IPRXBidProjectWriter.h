#pragma once

#include "prx_export.h"

/// Writes a bid project's files.
class PRX_EXPORT IPRXBidProjectWriter
{
public:
    virtual ~IPRXBidProjectWriter() = default;
};
