#pragma once

#include "prx_export.h"

#include "KDSModel.h"

/// Quantity-takeoff link data of a model.
class PRX_EXPORT PRXImportHQVUtils
{
public:
    /// Removes the model's quantity-takeoff link data (recorded in the platform trace).
    static void clearProjHQVData(const KDSModel &model, bool);
};
