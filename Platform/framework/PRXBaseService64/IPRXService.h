#pragma once

#include "prx_export.h"

class IPRXProjectService;

/// A service of the cost framework: it opens one project and may be owned by another service (a
/// job service by the bid service of its bid).
class PRX_EXPORT IPRXService
{
public:
    virtual ~IPRXService() = default;
    /// The service's project service, made on first request.
    virtual IPRXProjectService *getProjectService() = 0;
    /// Null when no service owns this one.
    virtual IPRXService *getOwner() = 0;
};
