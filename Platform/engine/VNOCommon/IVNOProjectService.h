#pragma once

#include "kds_export.h"

class IVNOCommandLog;

/// The foundation's view of an opened project: its command log.
class KDS_EXPORT IVNOProjectService
{
public:
    virtual ~IVNOProjectService() = default;
    /// Null while the project has no command log.
    virtual IVNOCommandLog *getCommandLog() = 0;
};
