/*
 * Holds the services of an opened job and keeps its own caption plug-in listed with the project
 * service while it lives. The report service is built on first request and reused afterwards. The
 * pointers passed in are stored but not deleted here, and the project service must outlive the
 * container because the destructor asks it for the plug-in list again.
 */
#include "PRXJobServiceContainer.h"

#include "IPRXJobProjectService.h"
#include "IPRXJobProjectServicePlugin.h"
#include "PRXAfterChangeProjectCaptionPlugin.h"
#include "PRXBaseJobReportService.h"

namespace {

PRXPluginContainer<IPRXAfterChangeProjectCaptionPlugin> *captionPlugins(IPRXJobProjectService *projectService)
{
    IPRXJobProjectServicePlugin *plugin = projectService ? projectService->getServicePlugin() : nullptr;
    return plugin ? plugin->getAfterChangeProjectCaptionPluginContainer() : nullptr;
}

} // namespace

PRXJobServiceContainer::PRXJobServiceContainer(IPRXJobService *jobService, IPRXJobProjectService *projectService,
                                               IVNOBizServiveRegionPluginFacade *regionFacade)
    : m_jobService(jobService)
    , m_projectService(projectService)
    , m_regionFacade(regionFacade)
    , m_captionPlugin(std::make_unique<PRXAfterChangeProjectCaptionPlugin>())
{
    if (auto *plugins = captionPlugins(m_projectService))
        plugins->appendUnique(m_captionPlugin.get());
}

PRXJobServiceContainer::~PRXJobServiceContainer()
{
    delete m_jobReportService;
    // The list holds a plain pointer, so the entry must go before the unique_ptr member frees the
    // plug-in, which happens after this body.
    if (auto *plugins = captionPlugins(m_projectService))
        plugins->removeOne(m_captionPlugin.get());
}

IPRXJobReportService *PRXJobServiceContainer::getJobReportService()
{
    if (!m_jobReportService) {
        // The unique_ptr owns the service until its plug-ins are loaded. If loading throws, the
        // service is freed and the member stays null, so the next request starts afresh.
        auto service = std::make_unique<PRXBaseJobReportService>(m_projectService);
        service->LoadServicePlugin(m_regionFacade);
        m_jobReportService = service.release();
    }
    return m_jobReportService;
}

IPRXJobService *PRXJobServiceContainer::getJobService() const { return m_jobService; }
IPRXJobProjectService *PRXJobServiceContainer::getJobProjectService() const { return m_projectService; }
IVNOBizServiveRegionPluginFacade *PRXJobServiceContainer::getRegionPluginFacade() const { return m_regionFacade; }

IPRXAfterChangeProjectCaptionPlugin *PRXJobServiceContainer::getAfterChangeProjectCaptionPlugin() const
{
    return m_captionPlugin.get();
}
