/*
 * Records a job's report import in the platform trace, then hands the request to a hook if one is
 * installed. The project service reaches the hook but does not appear in the trace.
 */
#include "TKWReportImporter.h"

#include "ForegroudReportAttribute.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"

namespace {
QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

void TKWReportImporter::importReport(const QString &reportName, const ForegroudReportAttribute &attribute,
                                     const KDSRecord &node, bool flag1, bool flag2, IPRXJobProjectService *projectService)
{
    // A null node is written as -1, which avoids asking it for an id.
    PlatformTrace::record(QStringLiteral("TKWReportImporter::importReport(%1, %2, %3, %4, %5)")
                              .arg(reportName, QString::number(attribute.nodeID), QString::number(node.isNull() ? -1 : node.id()),
                                   yesNo(flag1), yesNo(flag2)));
    const auto &hook = PlatformHooks::instance().importReport;
    if (hook)
        hook(reportName, attribute, node, flag1, flag2, projectService);
}
