#pragma once

#include "prx_export.h"

class IPRXJobProjectService;

/// Runs after a job project service has opened its model and attached its event hooks.
class PRX_EXPORT IPRXAfterServiceOpenModelPlugin
{
public:
    virtual ~IPRXAfterServiceOpenModelPlugin() = default;
    virtual void doAfterServiceOpenModel(IPRXJobProjectService *projectService) = 0;
};
