#pragma once

#include "prx_export.h"

#include "KDSModel.h"
#include "KDSRecord.h"

class IPRXProjectService;

/// The contract amounts of bid nodes: a unit's from its job, a grouping node's from its children.
class PRX_EXPORT TKWBidSyncUtils
{
public:
    /// The node's `JL_ContractAmount` := the job's contract amount, the `Value` of its `CostIndex` row
    /// of id 1. Nothing when the node or the job lacks them.
    static void syncContractAmount(const KDSModel &jobModel, KDSRecord bidNode);
    /// The node's `JL_ContractAmount` := the sum of its children's (the `BidNode` rows whose `PID` is
    /// the node's id), then the same for its parent and so on up to the root. The project service
    /// is the bid's; it is not otherwise used. Nothing for a null node.
    static void refreshSingleContractAmount(KDSRecord parent, IPRXProjectService *bidProjectService);
};
