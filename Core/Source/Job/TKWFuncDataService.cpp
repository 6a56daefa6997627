/*
 * Supplies a project's report service, made on first request and kept in the base's member for
 * later calls.
 */
#include "TKWFuncDataService.h"

#include "TKWFuncReportService.h"

#include <memory>

TKWFuncDataService::TKWFuncDataService(IPRXProjectService *projectService)
    : PRXBaseFuncDataService(projectService)
{
}

TKWFuncDataService::~TKWFuncDataService() = default;

IPRXFuncReportService *TKWFuncDataService::getFuncReportService()
{
    if (!m_funcReportService) {
        auto service = std::make_unique<TKWFuncReportService>(getProjectService());
        // The member is set only after the plug-ins are loaded: if loading throws, the new service
        // is freed, the member stays null and the next call starts again.
        service->LoadServicePlugin(getRegionPluginFacade());
        m_funcReportService = service.release();
    }
    return m_funcReportService;
}
