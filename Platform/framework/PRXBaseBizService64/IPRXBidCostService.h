#pragma once

#include "prx_export.h"

/// The bid cost table of a bid (a sub-service of the bid service container).
class PRX_EXPORT IPRXBidCostService
{
public:
    virtual ~IPRXBidCostService() = default;
};
