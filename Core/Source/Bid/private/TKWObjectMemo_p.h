#pragma once

#include "KDSTablePtr.h"

#include <QSharedPointer>
#include <QWeakPointer>

#include <mutex>
#include <unordered_map>
#include <utility>

/// State the merge keeps beside an engine object (a bid model, a bid resource table) for as long as
/// the object lives, without the engine knowing of it. Kept by the object's address; a weak handle
/// tells the live object from a later one made at the same address, and entries of objects that are
/// gone are dropped on the next use. Safe to use from several threads. Strong and Weak are the
/// object's references (a table counts its own: kdsp::TablePtr and kdsp::TableWeakPtr).
namespace tkwmemo {

// the object's address, the key of its slot (a table's handle does not show the table's layout)
template <typename Data>
const void *keyOf(const QSharedPointer<Data> &object) { return object.data(); }
inline const void *keyOf(const kdsp::TablePtr &object) { return object.data<const void>(); }

} // namespace tkwmemo

template <typename Data, typename Value, typename Strong = QSharedPointer<Data>, typename Weak = QWeakPointer<Data>>
class TKWObjectMemo
{
public:
    /// Takes the value kept for the object out of the memo; a default value when there is none.
    Value take(const Strong &object)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropDead();
        const auto it = m_slots.find(tkwmemo::keyOf(object));
        if (it == m_slots.end())
            return Value();
        Value value = it->second.object.toStrongRef() == object ? std::move(it->second.value) : Value();
        m_slots.erase(it);
        return value;
    }

    /// A copy of the value kept for the object, or false when there is none.
    bool find(const Strong &object, Value *value) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_slots.find(tkwmemo::keyOf(object));
        if (it == m_slots.end() || it->second.object.toStrongRef() != object)
            return false;
        *value = it->second.value;
        return true;
    }

    void put(const Strong &object, Value value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropDead();
        Slot &slot = m_slots[tkwmemo::keyOf(object)];
        slot.object = Weak(object);
        slot.value = std::move(value);
    }

    void erase(const Strong &object)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_slots.erase(tkwmemo::keyOf(object));
    }

private:
    struct Slot
    {
        Weak object;
        Value value;
    };

    // guarded by m_mutex
    void dropDead()
    {
        for (auto it = m_slots.begin(); it != m_slots.end();) {
            if (it->second.object.isNull())
                it = m_slots.erase(it);
            else
                ++it;
        }
    }

    mutable std::mutex m_mutex;
    std::unordered_map<const void *, Slot> m_slots;
};
