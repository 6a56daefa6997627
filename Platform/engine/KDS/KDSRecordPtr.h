#pragma once

#include "kds_export.h"

#include <QAtomicInt>
#include <QTypeInfo>

#include <utility>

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

/// A reference to a record, counted in the record itself, so that a record needs no control block
/// beside it and a reference can be made from the bare record. Copies and releases are inline (the
/// handles make and drop one on every access); what needs the record's layout is a template, made
/// only where the engine's private header is seen.
class RecordPtr
{
public:
    RecordPtr() noexcept = default;
    template <typename T>
    explicit RecordPtr(T *record) noexcept : m_d(record)
    {
        if (m_d)
            m_d->ref.ref();
    }
    RecordPtr(const RecordPtr &other) noexcept : m_d(other.m_d)
    {
        if (m_d)
            m_d->ref.ref();
    }
    RecordPtr(RecordPtr &&other) noexcept : m_d(std::exchange(other.m_d, nullptr)) {}
    RecordPtr &operator=(const RecordPtr &other) noexcept
    {
        RecordPtr copy(other);
        swap(copy);
        return *this;
    }
    RecordPtr &operator=(RecordPtr &&other) noexcept
    {
        RecordPtr moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~RecordPtr()
    {
        if (m_d && !m_d->ref.deref())
            destroyRecord(m_d);
    }

    void swap(RecordPtr &other) noexcept { std::swap(m_d, other.m_d); }

    template <typename T = RecordData>
    T *data() const noexcept { return static_cast<T *>(m_d); }
    template <typename T = RecordData>
    T *operator->() const noexcept { return static_cast<T *>(m_d); }
    template <typename T = RecordData>
    T &operator*() const noexcept { return *static_cast<T *>(m_d); }

    explicit operator bool() const noexcept { return m_d != nullptr; }
    bool operator!() const noexcept { return m_d == nullptr; }
    bool operator==(const RecordPtr &other) const noexcept { return m_d == other.m_d; }
    bool operator!=(const RecordPtr &other) const noexcept { return m_d != other.m_d; }

private:
    RecordCount *m_d = nullptr;
};

} // namespace kdsp

Q_DECLARE_TYPEINFO(kdsp::RecordPtr, Q_MOVABLE_TYPE);
