#pragma once

#include "IVNOService.h"
#include "prx_export.h"

/// The wizard that makes a new job project.
class PRX_EXPORT IPRXNewJobWizardService : public virtual IVNOService
{
};
