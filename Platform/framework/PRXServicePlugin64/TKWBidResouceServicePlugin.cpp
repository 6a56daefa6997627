/*
 * Gives the bid resource service's plug-in its trace name; behaviour is inherited.
 */
#include "TKWBidResouceServicePlugin.h"

TKWBidResouceServicePlugin::TKWBidResouceServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
    : PRXServicePlugin(facade, QStringLiteral("TKWBidResouceServicePlugin"))
{
}
