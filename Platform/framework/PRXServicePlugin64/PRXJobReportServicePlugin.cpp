/*
 * Passes the hook before a foreground report import on to the region plug-ins, in facade order.
 */
#include "PRXJobReportServicePlugin.h"

PRXJobReportServicePlugin::PRXJobReportServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
    : PRXServicePlugin(facade, QStringLiteral("PRXJobReportServicePlugin"))
{
}

void PRXJobReportServicePlugin::doBeforeImportForegroundReport(IPRXJobProjectService *projectService)
{
    // Traced before the regions run, so the call is recorded even when there are none.
    trace(QStringLiteral("doBeforeImportForegroundReport()"));
    const QList<IPRXJobReportServicePlugin *> regions = regionPlugins<IPRXJobReportServicePlugin>();
    for (IPRXJobReportServicePlugin *region : regions)
        region->doBeforeImportForegroundReport(projectService);
}
