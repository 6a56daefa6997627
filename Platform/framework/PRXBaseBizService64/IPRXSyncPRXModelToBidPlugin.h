#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"
#include "prx_export.h"

/// Told when the model of a pricing job is brought into its node of a new bid.
class PRX_EXPORT IPRXSyncPRXModelToBidPlugin
{
public:
    virtual ~IPRXSyncPRXModelToBidPlugin() = default;
    virtual void syncPRXModelToBid(KDSRecord bidNode, KDSModel jobModel) = 0;
};
