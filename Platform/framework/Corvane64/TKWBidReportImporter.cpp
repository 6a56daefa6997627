/*
 * Records an import request in the platform trace, then passes the same request to a hook if one
 * is installed.
 */
#include "TKWBidReportImporter.h"

#include "BidReportAttribute.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"

void TKWBidReportImporter::importReport(const QString &reportName, const BidReportAttribute &attribute, int htType)
{
    PlatformTrace::record(QStringLiteral("TKWBidReportImporter::importReport(%1, %2, %3)")
                              .arg(reportName, QString::number(attribute.nodeID), QString::number(htType)));
    // Without a hook the trace line is the only effect.
    const auto &hook = PlatformHooks::instance().importBidReport;
    if (hook)
        hook(reportName, attribute, htType);
}
