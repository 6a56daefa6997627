#pragma once

#include "prx_export.h"

#include "KDSModel.h"
#include "KDSRecord.h"

/// Synchronisation of a job's cost indexes into its bid node.
class PRX_EXPORT PRXBidSyncUtils
{
public:
    /// Recorded in the platform trace.
    static void syncCostIndex(const KDSModel &job, const KDSRecord &bidNode);
};
