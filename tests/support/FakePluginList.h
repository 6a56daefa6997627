#pragma once

#include "FakeRegionPluginFacade.h"
#include "FakeServicePluginFacade.h"
#include "VNOList.h"

#include <memory>
#include <vector>

namespace tkwtest {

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
