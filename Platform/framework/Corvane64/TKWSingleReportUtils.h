#pragma once

#include "prx_export.h"

#include <QString>

class IPRXProjectService;
class KDSModel;

/// The single-report mode of a project: whether the reports of its units are kept as one set.
class PRX_EXPORT TKWSingleReportUtils
{
public:
    /// The project's mode: 0 unless the data-model hook `singleReportMode` answers.
    static int getSingleReportMode(IPRXProjectService *projectService);
    /// Whether the mode is 1, single-report.
    static bool isSingleReportMode(IPRXProjectService *projectService);
    /// A new identity of the bid project (a GUID text) for a bid file that has none; the model is
    /// not read.
    static QString getBidIdentify(const KDSModel &bidModel);
};
