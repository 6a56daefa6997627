/*
 * Holds the function data model of a project service and creates its report service on demand.
 * LoadServicePlugin has to run before the first getFuncReportService, because the report service
 * is given the facade pointer held at that moment and a later load does not reach it.
 */
#include "PRXBaseFuncDataService.h"

#include "PRXBaseFuncReportService.h"

#include <memory>

PRXBaseFuncDataService::PRXBaseFuncDataService(IPRXProjectService *projectService)
    : m_projectService(projectService)
{
}

PRXBaseFuncDataService::~PRXBaseFuncDataService()
{
    delete m_funcReportService;
}

void PRXBaseFuncDataService::LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade) { m_regionFacade = facade; }
KDSModel PRXBaseFuncDataService::getFuncDataModel() { return m_funcDataModel; }
void PRXBaseFuncDataService::setFuncDataModel(KDSModel model) { m_funcDataModel = model; }
IPRXProjectService *PRXBaseFuncDataService::getProjectService() const { return m_projectService; }
IVNOBizServiveRegionPluginFacade *PRXBaseFuncDataService::getRegionPluginFacade() const { return m_regionFacade; }

IPRXFuncReportService *PRXBaseFuncDataService::getFuncReportService()
{
    if (!m_funcReportService) {
        // Stored in the member only once the plug-ins are loaded, so a failed load leaves nothing
        // half set up.
        auto service = std::make_unique<PRXBaseFuncReportService>(m_projectService);
        service->LoadServicePlugin(m_regionFacade);
        m_funcReportService = service.release();
    }
    return m_funcReportService;
}
