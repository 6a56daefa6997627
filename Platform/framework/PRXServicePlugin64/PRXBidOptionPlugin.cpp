/*
 * Gives the bid's option plug-in its trace name; PRXRegionOptionPlugin does the switch lookup.
 */
#include "PRXBidOptionPlugin.h"

PRXBidOptionPlugin::PRXBidOptionPlugin(IVNOBizServiveRegionPluginFacade *facade)
    : PRXRegionOptionPlugin<IPRXBidOptionPlugin>(facade, QStringLiteral("PRXBidOptionPlugin"))
{
}
