#pragma once

#include "KDSModel.h"
#include "prx_export.h"

/// Runs on the load path of a model upgrade, after the old data were copied into the new model.
class PRX_EXPORT IPRXAfterUpdatePlugin
{
public:
    virtual ~IPRXAfterUpdatePlugin() = default;
    virtual void doAfterUpdate(KDSModel oldModel, KDSModel newModel, int version) = 0;
};
