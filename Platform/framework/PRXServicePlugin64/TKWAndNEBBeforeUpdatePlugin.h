#pragma once

#include "IPRXBeforeUpdatePlugin.h"

/// The framework's before-update plug-in of the measurement products: a base a product derives its
/// own from. Its hook records the call in the platform trace and changes nothing.
class PRX_EXPORT TKWAndNEBBeforeUpdatePlugin : public IPRXBeforeUpdatePlugin
{
public:
    void doBeforeUpdate(IPRXDataProvider *provider, KDSModel oldModel, KDSModel newModel, int version) override;
};
