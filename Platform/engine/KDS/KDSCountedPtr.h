#pragma once

#include <QTypeInfo>

#include <utility>

namespace kdsp {

class TableWeakPtr;

/// A reference to engine data that counts its references itself (records, tables): the data needs no
/// control block beside it, and a reference is made from the bare object (a record's table, the
/// record of a sink call, the table a journal entry keeps). Copies and releases are inline (the
/// handles make and drop one on every access); what needs the object's layout is a template, made
/// only where the engine's private header is seen. Count is the base the object starts with (a
/// `mutable QAtomicInt ref`), Data the object, destroy what frees it once its last reference went.
template <typename Count, typename Data, void (*destroy)(Count *) noexcept>
class CountedPtr
{
public:
    constexpr CountedPtr() noexcept = default;
    template <typename T>
    explicit CountedPtr(T *object) noexcept : m_d(object)
    {
        if (m_d)
            m_d->ref.ref();
    }
    CountedPtr(const CountedPtr &other) noexcept : m_d(other.m_d)
    {
        if (m_d)
            m_d->ref.ref();
    }
    CountedPtr(CountedPtr &&other) noexcept : m_d(std::exchange(other.m_d, nullptr)) {}
    CountedPtr &operator=(const CountedPtr &other) noexcept
    {
        CountedPtr copy(other);
        swap(copy);
        return *this;
    }
    CountedPtr &operator=(CountedPtr &&other) noexcept
    {
        CountedPtr moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~CountedPtr()
    {
        if (m_d && !m_d->ref.deref())
            destroy(m_d);
    }

    void swap(CountedPtr &other) noexcept { std::swap(m_d, other.m_d); }

    template <typename T = Data>
    T *data() const noexcept { return static_cast<T *>(m_d); }
    template <typename T = Data>
    T *operator->() const noexcept { return static_cast<T *>(m_d); }
    template <typename T = Data>
    T &operator*() const noexcept { return *static_cast<T *>(m_d); }

    explicit operator bool() const noexcept { return m_d != nullptr; }
    bool operator!() const noexcept { return m_d == nullptr; }
    bool operator==(const CountedPtr &other) const noexcept { return m_d == other.m_d; }
    bool operator!=(const CountedPtr &other) const noexcept { return m_d != other.m_d; }

private:
    friend class TableWeakPtr;
    struct Adopt {};
    // takes over a reference counted already (TableWeakPtr::toStrongRef)
    CountedPtr(Count *object, Adopt) noexcept : m_d(object) {}

    Count *m_d = nullptr;
};

} // namespace kdsp
