#pragma once

#include "prx_export.h"

#include "KDSRecord.h"

/// Quantity units of the data model.
class PRX_EXPORT PRXShareQuantityUtils
{
public:
    /// The record's `UnitFactor`; 1 when it has none (or a null or zero one).
    static double getUnitFactor(const KDSRecord &record);
};
