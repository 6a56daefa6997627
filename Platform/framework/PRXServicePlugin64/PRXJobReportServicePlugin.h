#pragma once

#include "IPRXJobReportServicePlugin.h"
#include "PRXServicePlugin.h"

/// The plug-in object of a job's report service.
class PRX_EXPORT PRXJobReportServicePlugin : public PRXServicePlugin, public virtual IPRXJobReportServicePlugin
{
public:
    explicit PRXJobReportServicePlugin(IVNOBizServiveRegionPluginFacade *facade);
    void doBeforeImportForegroundReport(IPRXJobProjectService *projectService) override;
};
