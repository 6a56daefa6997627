#pragma once

#include "TKWService_export.h"

#include "KDSModel.h"

/// Merging a job's resources into the bid's resource summary (the bid `Resource` table, one row per
/// merged resource, each with one `ResourceDetail` row per job resource merged into it).
namespace TKWSyncJobResToBid {

/// Re-merges every resource of the job: the job's old detail rows are marked first, every referenced
/// resource is merged, and rows and resources the run did not keep are removed. The first merge on a
/// bid model reads every detail row and orders them all; a later one finds the node's rows through
/// what the previous one left (TKWBidResDetailIndex) and touches only its own tables, with the same
/// result, as long as nothing changed the bid since (its change stamp tells; an edit, a cancel, an
/// undo or a redo sends the next merge the whole way again). It leaves the bid's resources the
/// engine's index of `Code`, which the per-resource merge of the next edit looks its candidates up in.
TKW_EXPORT void syncAllJobResToBid(const KDSModel &bid, const KDSModel &job, int bidNodeId);
/// Fills the bid's per-period snapshots of the job's options, once per bid node.
TKW_EXPORT void upgradeJobOptionPeriod(const KDSModel &bid, const KDSModel &job, int bidNodeId);

} // namespace TKWSyncJobResToBid
