/*
 * Runs the base class's step first, both when registering and when unregistering, and then passes
 * the service to each region plug-in that is a registrar. The service is borrowed and must still
 * be alive when the plug-ins are unregistered.
 */
#include "PRXBaseServicePlugin.h"

#include "IPRXRegionPluginRegistrar.h"

PRXBaseServicePlugin::PRXBaseServicePlugin(IVNOService *service, VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXServicePlugin(plugins)
    , m_service(service)
{
}

void PRXBaseServicePlugin::doRegisterRegionPlugin()
{
    PRXServicePlugin::doRegisterRegionPlugin();
    const QList<IPRXRegionPluginRegistrar *> regions = regionPlugins<IPRXRegionPluginRegistrar>();
    for (IPRXRegionPluginRegistrar *region : regions)
        region->registerToService(m_service);
}

void PRXBaseServicePlugin::unRegisterRegionPlugin()
{
    PRXServicePlugin::unRegisterRegionPlugin();
    // The registrars are looked up again, not remembered from the registration.
    const QList<IPRXRegionPluginRegistrar *> regions = regionPlugins<IPRXRegionPluginRegistrar>();
    for (IPRXRegionPluginRegistrar *region : regions)
        region->unregisterFromService(m_service);
}

IVNOService *PRXBaseServicePlugin::getService() const
{
    return m_service;
}
