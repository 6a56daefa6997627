#pragma once

#include "IPRXServicePlugin.h"

class IPRXJobProjectService;

/// The hooks of a job's report service that region plug-ins take part in.
class PRX_EXPORT IPRXJobReportServicePlugin : public virtual IPRXServicePlugin
{
public:
    /// Runs before the foreground reports of the job are imported.
    virtual void doBeforeImportForegroundReport(IPRXJobProjectService *projectService) = 0;
};
