#pragma once

#include "prx_export.h"

class IPRXProjectService;

/// The single-report mode of a project: whether the reports of its units are kept as one set.
class PRX_EXPORT TKWSingleReportUtils
{
public:
    /// The project's mode: 0 unless the data-model hook `singleReportMode` answers.
    static int getSingleReportMode(IPRXProjectService *projectService);
    /// Whether the mode is 1, single-report.
    static bool isSingleReportMode(IPRXProjectService *projectService);
};
