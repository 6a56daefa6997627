#pragma once

#include "PRXJobServiceContainer.h"
#include "TKWService_export.h"

/// The sub-services of an opened contract job. Unlike the measurement job's container it leaves the
/// framework's caption plug-in where the base put it.
class TKW_EXPORT TKWHTJobServiceContainer : public PRXJobServiceContainer
{
public:
    TKWHTJobServiceContainer(IPRXJobService *jobService, IPRXJobProjectService *projectService,
                             IVNOBizServiveRegionPluginFacade *regionFacade);
    ~TKWHTJobServiceContainer() override;

    /// Made on first request: a TKWJobReportService given the region plug-ins; the base releases it.
    IPRXJobReportService *getJobReportService() override;
};
