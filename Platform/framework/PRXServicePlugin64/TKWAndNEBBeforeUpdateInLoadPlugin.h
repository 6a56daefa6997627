#pragma once

#include "IPRXBeforeUpdateInLoadPlugin.h"

/// The framework's before-update-in-load plug-in of the measurement products: a base a product
/// derives its own from. Its hook records the call in the platform trace and changes nothing.
class PRX_EXPORT TKWAndNEBBeforeUpdateInLoadPlugin : public IPRXBeforeUpdateInLoadPlugin
{
public:
    void doBeforeUpdateInload(IPRXDataProvider *provider, KDSModel oldModel, KDSModel newModel, int version) override;
};
