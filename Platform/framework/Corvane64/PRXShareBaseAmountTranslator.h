#pragma once

#include "prx_export.h"

#include "KDSTable.h"

/// Turns the base-amount expressions of a summary table into readable remarks.
class PRX_EXPORT PRXShareBaseAmountTranslator
{
public:
    /// Recorded in the platform trace; limit -1 means no limit.
    static void translateToRemark(const KDSTable &summary, int limit);
};
