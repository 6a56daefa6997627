/*
 * Gives the job's option plug-in its trace name; PRXRegionOptionPlugin does the switch lookup.
 */
#include "PRXJobOptionPlugin.h"

PRXJobOptionPlugin::PRXJobOptionPlugin(IVNOBizServiveRegionPluginFacade *facade)
    : PRXRegionOptionPlugin<IPRXJobOptionPlugin>(facade, QStringLiteral("PRXJobOptionPlugin"))
{
}
