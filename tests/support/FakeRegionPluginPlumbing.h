#pragma once

#include "FakeRegionPluginFacade.h"
#include "IPRXServicePlugin.h"

namespace tkwtest {

/// The plumbing a region plug-in needs when it implements a framework plug-in interface.
class FakeRegionPluginPlumbing : public virtual IPRXServicePlugin
{
public:
    IVNOBizServiveRegionPluginFacade *getBizServicePluginFacade() override { return &m_empty; }
    void doRegisterRegionPlugin() override {}
    void unRegisterRegionPlugin() override {}

private:
    FakeRegionPluginFacade m_empty;
};

} // namespace tkwtest
