#pragma once

#include "IPRXJobService.h"
#include "TKWService_export.h"

class ITKWHTJobProjectService;

/// The job service of a contract job: the editable copy of a unit's contract bill, whose edits are
/// applied to the measurement job of the same unit.
class TKW_EXPORT ITKWHTJobService : public virtual IPRXJobService
{
public:
    /// The job project service as the contract job's interface; null when it does not implement it.
    virtual ITKWHTJobProjectService *getTKWHTJobProjectService() = 0;
    /// Keeps the measurement job service the contract job belongs with and hands it back unchanged;
    /// the contract job service neither reads nor owns it.
    virtual void setTarget(IPRXJobService *target) = 0;
    virtual IPRXJobService *getTarget() = 0;
};
