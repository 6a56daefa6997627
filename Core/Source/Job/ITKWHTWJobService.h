#pragma once

#include "ITKWJobService.h"

class ITKWHTWJobProJectService;

/// The job service of a job outside the contract.
class TKW_EXPORT ITKWHTWJobService : public virtual ITKWJobService
{
public:
    /// The job project service as the interface of a job outside the contract; null when it does
    /// not implement it.
    virtual ITKWHTWJobProJectService *getTKWHTWJobProjectService() = 0;
};
