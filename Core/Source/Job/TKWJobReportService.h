#pragma once

#include "PRXBaseJobReportService.h"
#include "TKWService_export.h"

/// The report service of an open measurement job: it imports the job's foreground reports.
class TKW_EXPORT TKWJobReportService : public PRXBaseJobReportService
{
public:
    explicit TKWJobReportService(IPRXJobProjectService *projectService);
    ~TKWJobReportService() override;

    /// Runs the plug-in's doBeforeImportForegroundReport, then imports the reports of the open job.
    void importForegroundJobReport() override;
};
