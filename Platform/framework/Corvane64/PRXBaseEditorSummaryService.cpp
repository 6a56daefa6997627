/*
 * Records the call, with a text for each of the two models, in the platform trace.
 */
#include "PRXBaseEditorSummaryService.h"

#include "PlatformTrace.h"

void PRXBaseEditorSummaryService::syncBidNodeToSummary(const KDSModel &bid, const KDSModel &editor)
{
    PlatformTrace::record(QStringLiteral("PRXBaseEditorSummaryService::syncBidNodeToSummary(%1, %2)")
                              .arg(PlatformTrace::modelText(bid), PlatformTrace::modelText(editor)));
}
