#pragma once

#include "IPRXAfterUpdateFuncDataInLoadPlugin.h"

/// The framework's function-data plug-in of the measurement products' bid upgrade: a base a product
/// derives its own from. Its hook records the call in the platform trace and changes nothing.
class PRX_EXPORT TKWAndNEBAfterUpdateFuncDataInLoadPlugin : public IPRXAfterUpdateFuncDataInLoadPlugin
{
public:
    void doAfterUpdateFuncDataInload(IPRXDataProvider *provider, KDSModel oldModel, KDSModel newModel,
                                     int version) override;
};
