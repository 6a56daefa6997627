/*
 * Keeps a list of plug-in modules that starts with one, so regionFacade() has a first module to
 * return.
 */
#include "FakePluginList.h"

namespace tkwtest {

FakePluginList::FakePluginList()
{
    addModule();
}

FakeServicePluginFacade &FakePluginList::addModule()
{
    // The list holds raw pointers; each module has its own heap object, so they stay valid when
    // the vector grows.
    m_modules.push_back(std::make_unique<FakeServicePluginFacade>());
    m_list.append(m_modules.back().get());
    return *m_modules.back();
}

} // namespace tkwtest
