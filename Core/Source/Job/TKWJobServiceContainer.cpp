/*
 * Runs the framework's container set-up, withdraws the caption plug-in from the job project
 * service's list, and builds the report service when it is first asked for.
 */
#include "TKWJobServiceContainer.h"

#include "IPRXJobProjectService.h"
#include "IPRXJobProjectServicePlugin.h"
#include "TKWJobReportService.h"

#include <memory>

TKWJobServiceContainer::TKWJobServiceContainer(IPRXJobService *jobService, IPRXJobProjectService *projectService,
                                               IVNOBizServiveRegionPluginFacade *regionFacade)
    : PRXJobServiceContainer(jobService, projectService, regionFacade)
{
    // Either a missing project service or one without a plug-in skips the removal.
    IPRXJobProjectServicePlugin *plugin = projectService ? projectService->getServicePlugin() : nullptr;
    if (plugin)
        plugin->getAfterChangeProjectCaptionPluginContainer()->removeOne(getAfterChangeProjectCaptionPlugin());
}

TKWJobServiceContainer::~TKWJobServiceContainer() = default;

IPRXJobReportService *TKWJobServiceContainer::getJobReportService()
{
    if (!m_jobReportService) {
        auto service = std::make_unique<TKWJobReportService>(getJobProjectService());
        service->LoadServicePlugin(getRegionPluginFacade());
        // The member is set only after loading succeeds, so a throw frees the half-made service.
        m_jobReportService = service.release();
    }
    return m_jobReportService;
}
