#pragma once

#include "PRXBaseFuncDataService.h"
#include "TKWService_export.h"

/// The function data service of a measurement project (a bid or a job). Its report service is a
/// TKWFuncReportService.
class TKW_EXPORT TKWFuncDataService : public PRXBaseFuncDataService
{
public:
    explicit TKWFuncDataService(IPRXProjectService *projectService);
    ~TKWFuncDataService() override;

    /// Made on first request: a TKWFuncReportService on the project service, given the region
    /// plug-ins; the base releases it.
    IPRXFuncReportService *getFuncReportService() override;
};
