#pragma once

#include "kds_export.h"

/// Base object without a reference count: its owner deletes it (event sinks derive from it).
class KDS_EXPORT VNONoRefCountObject
{
public:
    VNONoRefCountObject() = default;
    VNONoRefCountObject(const VNONoRefCountObject &) = default;
    VNONoRefCountObject &operator=(const VNONoRefCountObject &) = default;
    virtual ~VNONoRefCountObject();
};
