/*
 * Follows the base conversion with a sync of bid nodes into its result, skipped without an owner.
 */
#include "TKWCopyBidEditorPRXToVELD.h"

#include "ITKWNewTKWService.h"
#include "PRXBaseEditorSummaryService.h"
#include "TKWGlobalConsts.h"

#include <mutex>

void TKWCopyBidEditorPRXToVELD::execute()
{
    // Runs first because it produces the model the sync fills.
    TKWCopyPRXToVELD::execute();
    if (!owner())
        return;
    std::lock_guard<PRXMutex> lock(g_TKWConvertMutex);
    const KDSModel bid = owner()->getBidModel();
    PRXBaseEditorSummaryService summary;
    summary.syncBidNodeToSummary(bid, result());
}
