/*
 * Hands out the two plug-in containers of a job project service for others to fill and run.
 */
#include "PRXJobProjectServicePlugin.h"

PRXJobProjectServicePlugin::PRXJobProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade, const QString &className)
    : PRXServicePlugin(facade, className)
{
}

PRXPluginContainer<IPRXAfterServiceOpenModelPlugin> *PRXJobProjectServicePlugin::getAfterServiceOpenModelPluginContainer()
{
    // Points at a member, so it lives as long as this plug-in and must not be deleted.
    return &m_afterServiceOpenModelPlugins;
}

PRXPluginContainer<IPRXAfterChangeProjectCaptionPlugin> *PRXJobProjectServicePlugin::getAfterChangeProjectCaptionPluginContainer()
{
    return &m_afterChangeProjectCaptionPlugins;
}
