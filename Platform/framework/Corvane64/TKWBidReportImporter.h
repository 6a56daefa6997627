#pragma once

#include "prx_export.h"

#include <QString>

struct BidReportAttribute;

/// Imports the report templates of a bid node. The import itself is outside the measurement product:
/// the call is recorded in the platform trace ("TKWBidReportImporter::importReport(<name>, <node id>,
/// <contract type>)") and handed to the `importBidReport` hook.
class PRX_EXPORT TKWBidReportImporter
{
public:
    static void importReport(const QString &reportName, const BidReportAttribute &attribute, int htType);
};
