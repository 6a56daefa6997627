#pragma once

#include "FakeRegionPluginFacade.h"
#include "IVNOServicePluginFacade.h"

namespace tkwtest {

/// One entry of the host's plug-in list, bringing the region plug-ins of its facade.
class FakeServicePluginFacade : public IVNOServicePluginFacade
{
public:
    IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() override { return &m_regionFacade; }
    FakeRegionPluginFacade &regionFacade() { return m_regionFacade; }

private:
    FakeRegionPluginFacade m_regionFacade;
};

} // namespace tkwtest
