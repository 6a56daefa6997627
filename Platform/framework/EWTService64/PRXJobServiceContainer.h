#pragma once

#include "IPRXJobServiceContainer.h"

#include <memory>

class IPRXAfterChangeProjectCaptionPlugin;
class IPRXJobProjectService;
class IPRXJobService;
class IVNOBizServiveRegionPluginFacade;

/// The sub-services of an opened job. The container registers its caption plug-in (a
/// PRXAfterChangeProjectCaptionPlugin it owns) with the job project service's plug-in when it is
/// made, unless a derived container took it out again, and takes it out when it goes.
class PRX_EXPORT PRXJobServiceContainer : public virtual IPRXJobServiceContainer
{
public:
    PRXJobServiceContainer(IPRXJobService *jobService, IPRXJobProjectService *projectService,
                           IVNOBizServiveRegionPluginFacade *regionFacade);
    ~PRXJobServiceContainer() override;
    PRXJobServiceContainer(const PRXJobServiceContainer &) = delete;
    PRXJobServiceContainer &operator=(const PRXJobServiceContainer &) = delete;

    /// Made on first request: a PRXBaseJobReportService given the region plug-ins.
    IPRXJobReportService *getJobReportService() override;

    IPRXJobService *getJobService() const;
    IPRXJobProjectService *getJobProjectService() const;
    IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() const;
    IPRXAfterChangeProjectCaptionPlugin *getAfterChangeProjectCaptionPlugin() const;

protected:
    /// The report service, released by this base.
    IPRXJobReportService *m_jobReportService = nullptr;

private:
    IPRXJobService *m_jobService;
    IPRXJobProjectService *m_projectService;
    IVNOBizServiveRegionPluginFacade *m_regionFacade;
    std::unique_ptr<IPRXAfterChangeProjectCaptionPlugin> m_captionPlugin;
};
