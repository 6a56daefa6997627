#pragma once

#include "prx_export.h"

#include <QString>

/// The context an opened job works in.
class PRX_EXPORT IPRXJobContextProxy
{
public:
    virtual ~IPRXJobContextProxy() = default;
    /// The series of the job's norm database.
    virtual QString getSeriesID() = 0;
    virtual QString getContextText() = 0;
};
