/*
 * Carries the bid project service from the constructor to each job project service whose model has
 * opened. The job service is merely stored for callers and plays no part in the linking. Both
 * pointers are borrowed and never deleted here.
 */
#include "PRXAfterServiceOpenModelPlugin.h"

#include "PRXBaseJobProjectService.h"
#include "PlatformTrace.h"

PRXAfterServiceOpenModelPlugin::PRXAfterServiceOpenModelPlugin(IPRXBidProjectService *bidProjectService)
    : m_bidProjectService(bidProjectService)
{
}

void PRXAfterServiceOpenModelPlugin::setJobService(IPRXJobService *jobService) { m_jobService = jobService; }
IPRXJobService *PRXAfterServiceOpenModelPlugin::getJobService() const { return m_jobService; }
IPRXBidProjectService *PRXAfterServiceOpenModelPlugin::getBidProjectService() const { return m_bidProjectService; }

void PRXAfterServiceOpenModelPlugin::doAfterServiceOpenModel(IPRXJobProjectService *projectService)
{
    PlatformTrace::record(QStringLiteral("PRXAfterServiceOpenModelPlugin::doAfterServiceOpenModel(%1)")
                              .arg(projectService ? projectService->getID() : -1));
    // Only a PRXBaseJobProjectService receives the link; a null service, traced as -1, or one of
    // another class is left alone.
    if (auto *base = dynamic_cast<PRXBaseJobProjectService *>(projectService))
        base->setBidProjectService(m_bidProjectService);
}
