/*
 * Construction only forwards the facade and class name to PRXJobProjectServicePlugin.
 */
#include "TKWJobProjectServicePlugin.h"

TKWJobProjectServicePlugin::TKWJobProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade, const QString &className)
    : PRXJobProjectServicePlugin(facade, className)
{
}
