#pragma once

#include "IPRXJobService.h"
#include "TKWService_export.h"

class ITKWJobProJectService;

/// The measurement product's job service (a job inside or outside the contract).
class TKW_EXPORT ITKWJobService : public virtual IPRXJobService
{
public:
    /// The job project service as the product's interface; null when it does not implement it.
    virtual ITKWJobProJectService *getTKWJobProjectService() = 0;
};
