#pragma once

#include "PRXMutex.h"

#include <QWaitCondition>

/// A QWaitCondition paired with PRXMutex, so that ThreadSanitizer sees the mutex released while a thread
/// waits and retaken when it wakes (see PRXMutex). Qt's condition does not wake spuriously.
class PRXWaitCondition
{
public:
    PRXWaitCondition() = default;
    PRXWaitCondition(const PRXWaitCondition &) = delete;
    PRXWaitCondition &operator=(const PRXWaitCondition &) = delete;

    /// Waits until woken; the caller holds mutex, which is released while waiting and held again on return.
    void wait(PRXMutex &mutex)
    {
        mutex.announceReleased();
        m_condition.wait(mutex.nativeHandle());
        mutex.announceRetaken();
    }

    void wakeOne() { m_condition.wakeOne(); }
    void wakeAll() { m_condition.wakeAll(); }

private:
    QWaitCondition m_condition;
};
