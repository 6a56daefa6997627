#pragma once

#include "prx_export.h"

#include "KDSModel.h"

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
    /// The identity a converted bid file is known by in its reports: what the data-model hook
    /// `bidIdentify` answers, else a new GUID text (recorded in the platform trace).
    static QString getBidIdentify(const KDSModel &bid);
};
