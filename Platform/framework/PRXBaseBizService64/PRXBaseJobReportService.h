#pragma once

#include "IPRXJobReportService.h"
#include "KDSModel.h"

#include <memory>

class IPRXJobProjectService;

/// The reports of an opened job. Importing and showing reports belongs to the report importers; the
/// framework's operations record their calls in the platform trace and change nothing.
class PRX_EXPORT PRXBaseJobReportService : public IPRXJobReportService
{
public:
    explicit PRXBaseJobReportService(IPRXJobProjectService *projectService);
    ~PRXBaseJobReportService() override;
    PRXBaseJobReportService(const PRXBaseJobReportService &) = delete;
    PRXBaseJobReportService &operator=(const PRXBaseJobReportService &) = delete;

    /// Makes the service's plug-in on the facade (a later call replaces it).
    void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) override;
    IPRXJobReportServicePlugin *getServicePlugin() override;
    void importJobReport() override;
    void displayJobReport() override;
    /// Runs the plug-in's doBeforeImportForegroundReport, then records the call.
    void importForegroundJobReport() override;

    IPRXJobProjectService *getJobProjectService() const;
    /// The model the job project service has open now (a report service may be made before the job
    /// opens, and a job may open another model later).
    KDSModel getJobModel() const;

private:
    IPRXJobProjectService *m_projectService;
    std::unique_ptr<IPRXJobReportServicePlugin> m_plugin;
};
