#pragma once

#include "kds_export.h"

class IVNOProjectService;

/// A service of the foundation: it may have an opened project and an owner service, and it
/// remembers the id of the first job it made.
class KDS_EXPORT IVNOService
{
public:
    virtual ~IVNOService() = default;
    /// Null when the service has no opened project.
    virtual IVNOProjectService *getVNOProjectService() = 0;
    /// Null when no service owns this one.
    virtual IVNOService *getOwner() = 0;
    virtual int getFirstJobID() = 0;
    virtual void setFirstJobID(int id) = 0;
};
