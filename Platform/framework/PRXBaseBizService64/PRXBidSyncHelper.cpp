/*
 * Writes one trace entry with the job service's id and the record's id, each shown as "null" when
 * absent; neither the job nor the record is changed here.
 */
#include "PRXBidSyncHelper.h"

#include "IPRXJobProjectService.h"
#include "PlatformTrace.h"

void PRXBidSyncHelper::syncCostIndex(IPRXJobProjectService *jobProjectService, KDSRecord record)
{
    PlatformTrace::record(QStringLiteral("PRXBidSyncHelper::syncCostIndex(%1, %2)")
                              .arg(jobProjectService ? QString::number(jobProjectService->getID()) : QStringLiteral("null"),
                                   record.isNull() ? QStringLiteral("null") : QString::number(record.id())));
}
