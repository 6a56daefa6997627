#pragma once

#include "IVNOBizServiveRegionPluginFacade.h"

class IVNORegionPlugin;

namespace tkwtest {

/// Region plug-ins that a test puts in, in order; not owned.
class FakeRegionPluginFacade : public IVNOBizServiveRegionPluginFacade
{
public:
    QList<IVNORegionPlugin *> regionPlugins() const override { return m_plugins; }
    void addPlugin(IVNORegionPlugin *plugin) { m_plugins.append(plugin); }
    void removePlugin(IVNORegionPlugin *plugin) { m_plugins.removeAll(plugin); }
    void clear() { m_plugins.clear(); }

private:
    QList<IVNORegionPlugin *> m_plugins;
};

} // namespace tkwtest
