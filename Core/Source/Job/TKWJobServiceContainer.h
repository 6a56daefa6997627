#pragma once

#include "PRXJobServiceContainer.h"
#include "TKWService_export.h"

/// The sub-services of an opened measurement job. Unlike the framework's container it takes its
/// caption plug-in out of the job project service's plug-in again: the job's caption is the bid's
/// business, not the container's.
class TKW_EXPORT TKWJobServiceContainer : public PRXJobServiceContainer
{
public:
    TKWJobServiceContainer(IPRXJobService *jobService, IPRXJobProjectService *projectService,
                           IVNOBizServiveRegionPluginFacade *regionFacade);
    ~TKWJobServiceContainer() override;

    /// Made on first request: a TKWJobReportService given the region plug-ins; the base releases it.
    IPRXJobReportService *getJobReportService() override;
};
