#pragma once

#include "KDSModel.h"
#include "prx_export.h"

class IPRXDataProvider;

/// Runs on the load path of a model upgrade after the after-update plug-ins: the place where the
/// function data of a project follow the upgraded model.
class PRX_EXPORT IPRXAfterUpdateFuncDataInLoadPlugin
{
public:
    virtual ~IPRXAfterUpdateFuncDataInLoadPlugin() = default;
    virtual void doAfterUpdateFuncDataInload(IPRXDataProvider *provider, KDSModel oldModel, KDSModel newModel,
                                             int version) = 0;
};
