#pragma once

#include "IPRXJobProjectService.h"
#include "TKWService_export.h"

class IPRXProgressForm;
class ITKWJobHTProjectServicePlugin;

/// The project service of a contract job. The host sets the target (the measurement job project
/// service that receives the edits) and a progress form, then applies the contract job's edits.
class TKW_EXPORT ITKWHTJobProjectService : public virtual IPRXJobProjectService
{
public:
    /// The service plug-in as the contract job's plug-in interface; null when it does not implement it.
    virtual ITKWJobHTProjectServicePlugin *getHTPlugin() = 0;
    /// Keeps the target; it is not owned, and the caller keeps that job open for as long as it is set
    /// and an apply may run: a target closed while set leaves a dangling pointer here.
    virtual void setTarget(IPRXJobProjectService *target) = 0;
    virtual IPRXJobProjectService *getTarget() = 0;
    /// Applies the contract job's edits to the target.
    virtual void applyHTsyncJS() = 0;
    /// Keeps the form the apply reports to; it is not owned.
    virtual void setProgressForm(IPRXProgressForm *progressForm) = 0;
};
