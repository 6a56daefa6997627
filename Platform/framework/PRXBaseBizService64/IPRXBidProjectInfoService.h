#pragma once

#include "IPRXProjectInfoService.h"

/// The project information of a bid.
class PRX_EXPORT IPRXBidProjectInfoService : public virtual IPRXProjectInfoService
{
};
