#pragma once

#include "KDSTable.h"
#include "prx_export.h"

/// Utilities of the bid's resource summary.
class PRX_EXPORT NEBBidSyncUtils
{
public:
    /// Orders the resources stably by CostTypeNo, then Code (each when the table has it); the flag is
    /// accepted for the callers.
    static void sortResourceTable(KDSTable resources, bool flag);
};
