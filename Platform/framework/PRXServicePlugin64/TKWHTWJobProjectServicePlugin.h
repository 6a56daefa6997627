#pragma once

#include "ITKWJobHTWProjectServicePlugin.h"
#include "TKWJobProjectServicePlugin.h"

/// The plug-in object of the project service of a job outside the contract; in its data such a job
/// behaves like a job inside the contract.
class PRX_EXPORT TKWHTWJobProjectServicePlugin : public TKWJobProjectServicePlugin, public ITKWJobHTWProjectServicePlugin
{
public:
    explicit TKWHTWJobProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade);
};
