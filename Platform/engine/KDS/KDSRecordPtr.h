#pragma once

#include "kds_export.h"

#include "KDSCountedPtr.h"

#include <QAtomicInt>
#include <QTypeInfo>

namespace kdsp {

struct RecordData;

/// The count a record starts with: the references to it (the rows of its table, handles, journal
/// entries). Engine data; callers see it only through the handles.
struct RecordCount
{
    mutable QAtomicInt ref;
};

/// Frees a record whose last reference went (core/KDSData.cpp).
KDS_EXPORT void destroyRecord(RecordCount *record) noexcept;

/// A reference to a record, counted in the record itself (KDSCountedPtr.h).
using RecordPtr = CountedPtr<RecordCount, RecordData, destroyRecord>;

} // namespace kdsp

Q_DECLARE_TYPEINFO(kdsp::RecordPtr, Q_MOVABLE_TYPE);
