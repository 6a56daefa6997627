#pragma once

#include "kds_export.h"

class IVNOBizServiveRegionPluginFacade;

/// One entry of the host's plug-in list: a module of the host that brings region plug-ins.
class KDS_EXPORT IVNOServicePluginFacade
{
public:
    virtual ~IVNOServicePluginFacade() = default;
    /// Null when the module brings no region plug-ins.
    virtual IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() = 0;
};
