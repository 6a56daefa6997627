/*
 * Holds a job's option plug-in, which exists only once LoadServicePlugin has run.
 */
#include "PRXJobOption.h"

#include "PRXJobOptionPlugin.h"

PRXJobOption::PRXJobOption(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
}

// Defaulted here, where PRXJobOptionPlugin is a complete type, as unique_ptr needs to delete it.
PRXJobOption::~PRXJobOption() = default;

void PRXJobOption::LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
{
    // Replacing a plug-in destroys the old one with its switch values, so pointers fetched earlier
    // dangle.
    m_plugin = std::make_unique<PRXJobOptionPlugin>(facade);
}

IPRXJobOptionPlugin *PRXJobOption::getServicePlugin() { return m_plugin.get(); }
PRXJobOptionPlugin *PRXJobOption::getPRXServicePlugin() const { return m_plugin.get(); }
IPRXJobProjectService *PRXJobOption::getJobProjectService() const { return m_projectService; }
