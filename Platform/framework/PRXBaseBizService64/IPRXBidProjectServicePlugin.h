#pragma once

#include "IPRXProjectServicePlugin.h"
#include "KDSModel.h"

class IPRXJobService;

/// The hooks of a bid project service that region plug-ins take part in.
class PRX_EXPORT IPRXBidProjectServicePlugin : public virtual IPRXProjectServicePlugin
{
public:
    /// May a converted pricing job model be added to the bid? The answer goes into allow.
    virtual void doQueryCanAddPRXJob(KDSModel jobModel, bool &allow, int kind) = 0;
    /// May the job service of a converted pricing job be added to the bid?
    virtual void doQueryCanAddPRXJobService(IPRXJobService *jobService, bool &allow, int argument) = 0;
};
