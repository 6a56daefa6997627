#pragma once

#include "IVNOBizServiveRegionPluginFacade.h"
#include "VNOList.h"
#include "prx_export.h"

class IVNOServicePluginFacade;

/// The region plug-ins of every entry of the host's plug-in list, entry after entry, each entry's
/// plug-ins in its own order. The list is read on every call, so plug-ins the host adds later take
/// part. Neither the list nor the plug-ins are owned.
class PRX_EXPORT PRXBizServiceRegionPluginFacade : public IVNOBizServiveRegionPluginFacade
{
public:
    explicit PRXBizServiceRegionPluginFacade(VNOList<IVNOServicePluginFacade *> *plugins);
    QList<IVNORegionPlugin *> regionPlugins() const override;

private:
    VNOList<IVNOServicePluginFacade *> *m_plugins;
};
