#pragma once

#include "IVNOServicePluginFacade.h"
#include "VNOList.h"

/// The host's plug-in list: one module, which brings no region plug-ins, so every hook of the
/// framework answers its default.
class HostPluginList
{
public:
    HostPluginList();
    HostPluginList(const HostPluginList &) = delete;
    HostPluginList &operator=(const HostPluginList &) = delete;

    VNOList<IVNOServicePluginFacade *> *list() { return &m_list; }

private:
    class Module : public IVNOServicePluginFacade
    {
    public:
        IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() override { return nullptr; }
    };

    Module m_module;
    VNOList<IVNOServicePluginFacade *> m_list;
};
