#pragma once

#include "KDSModel.h"
#include "prx_export.h"

class IPRXDataProvider;

/// Runs at the start of a model upgrade, before the update service's handler decides whether the
/// file's data model is current. The version is the old file's data version (docs/PLATFORM.md,
/// "Upgrading old files").
class PRX_EXPORT IPRXBeforeUpdatePlugin
{
public:
    virtual ~IPRXBeforeUpdatePlugin() = default;
    virtual void doBeforeUpdate(IPRXDataProvider *provider, KDSModel oldModel, KDSModel newModel, int version) = 0;
};
