/*
 * Pure interface to the reports of one job: region plug-ins reach it through the facade given to
 * LoadServicePlugin, and the import and display calls answer nothing.
 */
#pragma once

#include "prx_export.h"

class IPRXJobReportServicePlugin;
class IVNOBizServiveRegionPluginFacade;

/// The reports of an opened job.
class PRX_EXPORT IPRXJobReportService
{
public:
    virtual ~IPRXJobReportService() = default;
    virtual void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) = 0;
    /// Null before LoadServicePlugin.
    virtual IPRXJobReportServicePlugin *getServicePlugin() = 0;
    virtual void importJobReport() = 0;
    virtual void displayJobReport() = 0;
    virtual void importForegroundJobReport() = 0;
};
