#pragma once

#include "KDSRecord.h"
#include "prx_export.h"

class IPRXJobProjectService;

/// The framework's synchronisation of a job with its bid after the bid wrote into the job.
class PRX_EXPORT PRXBidSyncHelper
{
public:
    /// Brings the job's cost indexes in line with its bid node; recorded in the platform trace with the
    /// job's bid node id.
    static void syncCostIndex(IPRXJobProjectService *jobProjectService, KDSRecord record);
};
