#pragma once

// What the two resource sinks share: the switch that lets a job push its resources into its bid,
// and the push of one resource.

#include "KDSModel.h"
#include "KDSRecord.h"

class IPRXJobProjectService;

namespace tkwjob {

/// The job option's switch "IsNeedSyncTKWJobToBid"; no when the job has no option plug-in.
bool readSyncJobToBidSetting(IPRXJobProjectService *projectService);
/// The record's boolean field; false when the table has no such field.
bool booleanOf(const KDSRecord &record, const QString &name);
/// Merges the job resource into the resource summary of the job's bid, for the job's bid node.
void pushJobResource(IPRXJobProjectService *projectService, const KDSRecord &resource);

/// Merges one job resource into the bid model's resource summary for the bid node. The merge belongs to
/// the bid services above the job services, so they set it while the library loads (TKWBidMakers.cpp).
using JobResourcePush = void (*)(const KDSModel &bid, int bidNodeId, const KDSRecord &resource);
void setJobResourcePush(JobResourcePush push);

} // namespace tkwjob
