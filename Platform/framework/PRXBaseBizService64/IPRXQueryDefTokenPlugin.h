#pragma once

#include "prx_export.h"

/// Asked while a bid upgrade merges the cost ids of a job into its bid node: whether the cost id is
/// wanted and from which base id it takes its value. Both references come in with the framework's
/// proposal and may be changed.
class PRX_EXPORT IPRXQueryDefTokenPlugin
{
public:
    virtual ~IPRXQueryDefTokenPlugin() = default;
    virtual void doQueryNeedUpdateCostList(int id, int &baseID, bool &isWanted) = 0;
};
