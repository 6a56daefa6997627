#pragma once

#include "prx_export.h"

class IPRXServicePlugin;

/// Prepares what the host shows before printing or exporting a project.
class PRX_EXPORT IPRXPreviewService
{
public:
    virtual ~IPRXPreviewService() = default;
    virtual IPRXServicePlugin *getServicePlugin() = 0;
};
