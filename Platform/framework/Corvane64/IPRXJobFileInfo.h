#pragma once

#include "prx_export.h"

#include <QString>

/// One file of a bid project that belongs to a bid node (a job file, an editor file).
class PRX_EXPORT IPRXJobFileInfo
{
public:
    virtual ~IPRXJobFileInfo() = default;
    virtual int getJobID() const = 0;
    virtual void setJobID(int jobID) = 0;
    virtual QString getPRXFile() const = 0;
    virtual void setPRXFile(const QString &fileName) = 0;
    /// The file the job was made from; empty when none is known.
    virtual QString getSourceFile() const = 0;
    virtual void setSourceFile(const QString &fileName) = 0;
};
