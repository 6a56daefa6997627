#pragma once

#include "prx_export.h"

#include "KDSModel.h"

/// Shared job information of a job model.
class PRX_EXPORT PRXShareJobInfoUtils
{
public:
    /// `Option.EstiType`; 0 when absent.
    static int getEstiType(const KDSModel &job);
};
