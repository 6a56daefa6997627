/*
 * Makes the report service on the container's project service at the first request and returns the
 * same one afterwards.
 */
#include "TKWHTJobServiceContainer.h"

#include "TKWJobReportService.h"

#include <memory>

TKWHTJobServiceContainer::TKWHTJobServiceContainer(IPRXJobService *jobService, IPRXJobProjectService *projectService,
                                                   IVNOBizServiveRegionPluginFacade *regionFacade)
    : PRXJobServiceContainer(jobService, projectService, regionFacade)
{
}

TKWHTJobServiceContainer::~TKWHTJobServiceContainer() = default;

IPRXJobReportService *TKWHTJobServiceContainer::getJobReportService()
{
    if (!m_jobReportService) {
        // Held by the unique_ptr until the plug-ins are loaded: if loading throws, the object is
        // freed, the field stays null and the next call tries again.
        auto service = std::make_unique<TKWJobReportService>(getJobProjectService());
        service->LoadServicePlugin(getRegionPluginFacade());
        m_jobReportService = service.release();
    }
    return m_jobReportService;
}
