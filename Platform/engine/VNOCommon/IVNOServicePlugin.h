#pragma once

#include "kds_export.h"

class IVNOBizServiveRegionPluginFacade;

/// The plug-in object of a service: it gives the region plug-ins that take part in the service.
class KDS_EXPORT IVNOServicePlugin
{
public:
    virtual ~IVNOServicePlugin() = default;
    /// Never null: a service without region plug-ins answers an empty facade.
    virtual IVNOBizServiveRegionPluginFacade *getBizServicePluginFacade() = 0;
};
