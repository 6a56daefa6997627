#pragma once

// What the two resource sinks share: the switch that lets a job push its resources into its bid,
// and the push of one resource.

#include "KDSRecord.h"

class IPRXJobProjectService;

namespace tkwjob {

/// The job option's switch "IsNeedSyncTKWJobToBid"; no when the job has no option plug-in.
bool readSyncJobToBidSetting(IPRXJobProjectService *projectService);
/// The record's boolean field; false when the table has no such field.
bool booleanOf(const KDSRecord &record, const QString &name);
/// Merges the job resource into the resource summary of the job's bid, for the job's bid node.
void pushJobResource(IPRXJobProjectService *projectService, const KDSRecord &resource);

} // namespace tkwjob
