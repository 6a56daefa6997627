#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

#include <mutex>
#include <unordered_map>
#include <utility>

/// State the merge keeps beside an engine object (a bid model, a bid resource table) for as long as
/// the object lives, without the engine knowing of it. Kept by the object's address; a weak handle
/// tells the live object from a later one made at the same address, and entries of objects that are
/// gone are dropped on the next use. Safe to use from several threads.
template <typename Data, typename Value>
class TKWObjectMemo
{
public:
    /// Takes the value kept for the object out of the memo; a default value when there is none.
    Value take(const QSharedPointer<Data> &object)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropDead();
        const auto it = m_slots.find(object.data());
        if (it == m_slots.end())
            return Value();
        Value value = it->second.object.toStrongRef() == object ? std::move(it->second.value) : Value();
        m_slots.erase(it);
        return value;
    }

    /// A copy of the value kept for the object, or false when there is none.
    bool find(const QSharedPointer<Data> &object, Value *value) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_slots.find(object.data());
        if (it == m_slots.end() || it->second.object.toStrongRef() != object)
            return false;
        *value = it->second.value;
        return true;
    }

    void put(const QSharedPointer<Data> &object, Value value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropDead();
        Slot &slot = m_slots[object.data()];
        slot.object = object;
        slot.value = std::move(value);
    }

    void erase(const QSharedPointer<Data> &object)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_slots.erase(object.data());
    }

private:
    struct Slot
    {
        QWeakPointer<Data> object;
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
