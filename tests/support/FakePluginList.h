#pragma once

#include "IVNOBizServiveRegionPluginFacade.h"
#include "IVNOServicePluginFacade.h"
#include "VNOList.h"

#include <memory>
#include <vector>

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

/// One entry of the host's plug-in list, bringing the region plug-ins of its facade.
class FakeServicePluginFacade : public IVNOServicePluginFacade
{
public:
    IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() override { return &m_regionFacade; }
    FakeRegionPluginFacade &regionFacade() { return m_regionFacade; }

private:
    FakeRegionPluginFacade m_regionFacade;
};

/// The host's plug-in list with one module (more on request); it owns its modules.
class FakePluginList
{
public:
    FakePluginList();
    VNOList<IVNOServicePluginFacade *> *list() { return &m_list; }
    /// The region facade of the first module, for the tests to fill.
    FakeRegionPluginFacade &regionFacade() { return m_modules.front()->regionFacade(); }
    FakeServicePluginFacade &addModule();

private:
    std::vector<std::unique_ptr<FakeServicePluginFacade>> m_modules;
    VNOList<IVNOServicePluginFacade *> m_list;
};

} // namespace tkwtest
