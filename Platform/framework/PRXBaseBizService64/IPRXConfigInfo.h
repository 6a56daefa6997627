#pragma once

#include "prx_export.h"

#include <QString>

/// Configuration of an opened bid that the host keeps beside the project.
class PRX_EXPORT IPRXConfigInfo
{
public:
    virtual ~IPRXConfigInfo() = default;
    virtual QString getConfigText() = 0;
};
