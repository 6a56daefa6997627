#pragma once

#include "prx_export.h"

/// The plug-in interface of the measurement product's project service of a job outside the contract.
class PRX_EXPORT ITKWJobHTWProjectServicePlugin
{
public:
    virtual ~ITKWJobHTWProjectServicePlugin() = default;
};
