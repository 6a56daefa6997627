#pragma once

#include "KDSModel.h"
#include "prx_export.h"

class IPRXDataProvider;

/// Runs on the load path of a model upgrade, before the old data are copied into the new template.
class PRX_EXPORT IPRXBeforeUpdateInLoadPlugin
{
public:
    virtual ~IPRXBeforeUpdateInLoadPlugin() = default;
    virtual void doBeforeUpdateInload(IPRXDataProvider *provider, KDSModel oldModel, KDSModel newModel,
                                      int version) = 0;
};
