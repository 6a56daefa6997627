#pragma once

#include "IVNOService.h"
#include "prx_export.h"

/// The wizard that makes a new bid project.
class PRX_EXPORT IPRXNewBidWizardService : public virtual IVNOService
{
};
