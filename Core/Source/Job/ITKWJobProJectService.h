#pragma once

#include "IPRXJobProjectService.h"
#include "TKWService_export.h"

class ITKWJobProjectServicePlugin;

/// The measurement product's job project service (a job inside or outside the contract).
class TKW_EXPORT ITKWJobProJectService : public virtual IPRXJobProjectService
{
public:
    /// The service plug-in as the product's interface; null when it does not implement it.
    virtual ITKWJobProjectServicePlugin *getTKWServicePlugin() = 0;
};
