#pragma once

#include "KDSModel.h"
#include "prx_export.h"

class IPRXJobDataProvider;

/// Runs after a job model was upgraded on the load path, before the job file is saved.
class PRX_EXPORT IPRXAfterJobUpdatePlugin
{
public:
    virtual ~IPRXAfterJobUpdatePlugin() = default;
    virtual void doAfterJobUpdate(IPRXJobDataProvider *provider, KDSModel jobModel) = 0;
};
