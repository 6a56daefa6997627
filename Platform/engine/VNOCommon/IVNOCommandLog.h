#pragma once

#include "kds_export.h"

/// The command log of a project: the undo history as the user sees it. A mark point closes the
/// current step, so that what follows is undone separately.
class KDS_EXPORT IVNOCommandLog
{
public:
    virtual ~IVNOCommandLog() = default;
    virtual void markPoint() = 0;
};
