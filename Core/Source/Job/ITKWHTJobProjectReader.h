#pragma once

#include "IPRXJobProjectReader.h"
#include "TKWService_export.h"

/// The reader of a contract job file: the framework's job reader, which upgrades an old contract job
/// file on its own when it reads it.
class TKW_EXPORT ITKWHTJobProjectReader : public virtual IPRXJobProjectReader
{
public:
    /// The id of the job's bid node, which the upgrade of an old file is given; -1 until set.
    virtual void setHTJobID(int id) = 0;
};
