#pragma once

#include "prx_export.h"

#include "KDSModel.h"

/// Brings the bid nodes into a bid editor's summary.
class PRX_EXPORT PRXBaseEditorSummaryService
{
public:
    /// Recorded in the platform trace.
    void syncBidNodeToSummary(const KDSModel &bid, const KDSModel &editor);
};
