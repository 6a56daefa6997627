/*
 * Flattens the host's plug-in list into one list of region plug-ins, built afresh on each call.
 */
#include "PRXBizServiceRegionPluginFacade.h"

#include "IVNOServicePluginFacade.h"

PRXBizServiceRegionPluginFacade::PRXBizServiceRegionPluginFacade(VNOList<IVNOServicePluginFacade *> *plugins)
    : m_plugins(plugins)
{
}

QList<IVNORegionPlugin *> PRXBizServiceRegionPluginFacade::regionPlugins() const
{
    QList<IVNORegionPlugin *> result;
    // A null list means no plug-ins; PRXServicePlugin passes null when it is given no facade.
    if (!m_plugins)
        return result;
    for (IVNOServicePluginFacade *entry : qAsConst(*m_plugins)) {
        if (!entry)
            continue;
        if (IVNOBizServiveRegionPluginFacade *facade = entry->getRegionPluginFacade())
            result += facade->regionPlugins();
    }
    return result;
}
