#pragma once

#include "ITKWJobProJectService.h"

class ITKWJobHTWProjectServicePlugin;

/// The project service of a job outside the contract.
class TKW_EXPORT ITKWHTWJobProJectService : public virtual ITKWJobProJectService
{
public:
    /// The service plug-in as the interface of a job outside the contract; null when it does not
    /// implement it.
    virtual ITKWJobHTWProjectServicePlugin *getTKWHTWServicePlugin() = 0;
};
