#pragma once

#include "prx_export.h"

#include "KDSRecord.h"

#include <QString>

struct ForegroudReportAttribute;
class IPRXJobProjectService;

/// Imports the report templates of a job. The import itself is outside the measurement product: the
/// call is recorded in the platform trace ("TKWReportImporter::importReport(<name>, <attribute node
/// id>, <node id>, <flag1>, <flag2>)") and handed to the `importReport` hook.
class PRX_EXPORT TKWReportImporter
{
public:
    static void importReport(const QString &reportName, const ForegroudReportAttribute &attribute, const KDSRecord &node,
                             bool flag1, bool flag2, IPRXJobProjectService *projectService);
};
