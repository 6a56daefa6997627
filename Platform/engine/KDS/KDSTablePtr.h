#pragma once

#include "kds_export.h"

#include "KDSCountedPtr.h"

#include <QAtomicInt>
#include <QTypeInfo>

#include <memory>

namespace kdsp {

struct TableData;
struct TableWatch;

/// The count a table starts with: the references to it (its database, the record cells that hold
/// it as a nested table, handles, journal entries). Engine data; callers see it only through the
/// handles.
struct TableCount
{
    mutable QAtomicInt ref;
};

/// Frees a table whose last reference went (core/KDSData.cpp).
KDS_EXPORT void destroyTable(TableCount *table) noexcept;

/// A reference to a table, counted in the table itself as RecordPtr is for records (KDSCountedPtr.h).
using TablePtr = CountedPtr<TableCount, TableData, destroyTable>;

/// A reference that does not keep its table: it tells whether the table still lives and gives a
/// strong reference while it does, so that state kept beside a table by its address (outside the
/// engine) can tell the table from a later one made at the same address. Tables that nobody watches
/// so pay nothing for it. Thread-safe: the table may go on another thread meanwhile.
class KDS_EXPORT TableWeakPtr
{
public:
    TableWeakPtr() noexcept;
    explicit TableWeakPtr(const TablePtr &table);
    TableWeakPtr(const TableWeakPtr &other) noexcept;
    TableWeakPtr(TableWeakPtr &&other) noexcept;
    TableWeakPtr &operator=(const TableWeakPtr &other) noexcept;
    TableWeakPtr &operator=(TableWeakPtr &&other) noexcept;
    ~TableWeakPtr();

    /// The table while it lives; null once its last reference went.
    TablePtr toStrongRef() const;
    /// Whether no table is watched or the table is gone.
    bool isNull() const;

private:
    std::shared_ptr<TableWatch> m_watch;
};

} // namespace kdsp

Q_DECLARE_TYPEINFO(kdsp::TablePtr, Q_MOVABLE_TYPE);
