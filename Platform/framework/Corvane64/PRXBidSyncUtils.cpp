/*
 * Records the job model's text and the bid node's id in the platform trace.
 */
#include "PRXBidSyncUtils.h"

#include "PlatformTrace.h"

void PRXBidSyncUtils::syncCostIndex(const KDSModel &job, const KDSRecord &bidNode)
{
    PlatformTrace::record(QStringLiteral("PRXBidSyncUtils::syncCostIndex(%1, %2)").arg(PlatformTrace::modelText(job), QString::number(bidNode.id())));
}
