/*
 * Changes only the trace name; all hooks come from TKWJobProjectServicePlugin.
 */
#include "TKWHTWJobProjectServicePlugin.h"

TKWHTWJobProjectServicePlugin::TKWHTWJobProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
    : TKWJobProjectServicePlugin(facade, QStringLiteral("TKWHTWJobProjectServicePlugin"))
{
}
