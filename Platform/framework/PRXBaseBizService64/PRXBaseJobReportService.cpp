/*
 * Holds the plug-in of one job's reports and reads the job's model through the project service it
 * was given. LoadServicePlugin has to run before the plug-in can take part: until then
 * getServicePlugin answers null and a foreground import is only recorded.
 */
#include "PRXBaseJobReportService.h"

#include "IPRXJobProjectService.h"
#include "IPRXJobReportServicePlugin.h"
#include "PRXBizServiceMakers_p.h"
#include "PlatformTrace.h"

PRXBaseJobReportService::PRXBaseJobReportService(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
}

PRXBaseJobReportService::~PRXBaseJobReportService() = default;

void PRXBaseJobReportService::LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
{
    m_plugin = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().jobReportServicePlugin,
                                          "job report service plug-ins")(facade);
}

IPRXJobReportServicePlugin *PRXBaseJobReportService::getServicePlugin() { return m_plugin.get(); }
IPRXJobProjectService *PRXBaseJobReportService::getJobProjectService() const { return m_projectService; }
KDSModel PRXBaseJobReportService::getJobModel() const
{
    // Without a project service the answer is a default-constructed model.
    return m_projectService ? m_projectService->getProjModel() : KDSModel();
}

void PRXBaseJobReportService::importJobReport()
{
    PlatformTrace::record(QStringLiteral("PRXBaseJobReportService::importJobReport()"));
}

void PRXBaseJobReportService::displayJobReport()
{
    PlatformTrace::record(QStringLiteral("PRXBaseJobReportService::displayJobReport()"));
}

void PRXBaseJobReportService::importForegroundJobReport()
{
    // The hook comes before the trace entry, so an exception from the plug-in leaves the call
    // unrecorded.
    if (m_plugin)
        m_plugin->doBeforeImportForegroundReport(m_projectService);
    PlatformTrace::record(QStringLiteral("PRXBaseJobReportService::importForegroundJobReport()"));
}
