#pragma once

#include "prx_export.h"

class IPRXServicePlugin;

/// The project information of a project.
class PRX_EXPORT IPRXProjectInfoService
{
public:
    virtual ~IPRXProjectInfoService() = default;
    virtual IPRXServicePlugin *getServicePlugin() = 0;
};
