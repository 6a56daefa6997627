#pragma once

#include "prx_export.h"

/// The plug-in interface of the measurement product's job project service (a job inside the contract).
class PRX_EXPORT ITKWJobProjectServicePlugin
{
public:
    virtual ~ITKWJobProjectServicePlugin() = default;
};
