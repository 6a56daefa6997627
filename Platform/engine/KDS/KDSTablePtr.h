#pragma once

#include "kds_export.h"

#include <QAtomicInt>
#include <QTypeInfo>

#include <memory>
#include <utility>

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

/// A reference to a table, counted in the table itself, as RecordPtr is for records: a table needs no
/// control block beside it, and a reference is made from the bare table (a record's table, the table
/// a journal entry or a sink call keeps). Copies and releases are inline; what needs the table's
/// layout is a template, made only where the engine's private header is seen.
class TablePtr
{
public:
    constexpr TablePtr() noexcept = default;
    template <typename T>
    explicit TablePtr(T *table) noexcept : m_d(table)
    {
        if (m_d)
            m_d->ref.ref();
    }
    TablePtr(const TablePtr &other) noexcept : m_d(other.m_d)
    {
        if (m_d)
            m_d->ref.ref();
    }
    TablePtr(TablePtr &&other) noexcept : m_d(std::exchange(other.m_d, nullptr)) {}
    TablePtr &operator=(const TablePtr &other) noexcept
    {
        TablePtr copy(other);
        swap(copy);
        return *this;
    }
    TablePtr &operator=(TablePtr &&other) noexcept
    {
        TablePtr moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~TablePtr()
    {
        if (m_d && !m_d->ref.deref())
            destroyTable(m_d);
    }

    void swap(TablePtr &other) noexcept { std::swap(m_d, other.m_d); }

    template <typename T = TableData>
    T *data() const noexcept { return static_cast<T *>(m_d); }
    template <typename T = TableData>
    T *operator->() const noexcept { return static_cast<T *>(m_d); }
    template <typename T = TableData>
    T &operator*() const noexcept { return *static_cast<T *>(m_d); }

    explicit operator bool() const noexcept { return m_d != nullptr; }
    bool operator!() const noexcept { return m_d == nullptr; }
    bool operator==(const TablePtr &other) const noexcept { return m_d == other.m_d; }
    bool operator!=(const TablePtr &other) const noexcept { return m_d != other.m_d; }

private:
    friend class TableWeakPtr;
    struct Adopt {};
    // takes over a reference counted already (TableWeakPtr::toStrongRef)
    TablePtr(TableCount *table, Adopt) noexcept : m_d(table) {}

    TableCount *m_d = nullptr;
};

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
