#pragma once

#include "IVNOCommandLog.h"
#include "prx_export.h"

#include <QString>

/// The command log of a project service, kept under a file name of its own.
class PRX_EXPORT IPRXMultiCommandLog : public IVNOCommandLog
{
public:
    /// Whether the changes that follow are recorded as steps of their own.
    virtual void setNeedAddCommandLog(bool isNeed) = 0;
    virtual bool getNeedAddCommandLog() = 0;
    virtual QString getFileName() = 0;
    /// Forgets the recorded steps.
    virtual void clear() = 0;
};
