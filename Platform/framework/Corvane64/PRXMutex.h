#pragma once

#include <QMutex>
#include <QRecursiveMutex>

#if defined(__SANITIZE_THREAD__)
#define PRX_TSAN_ANNOTATE_LOCKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PRX_TSAN_ANNOTATE_LOCKS 1
#endif
#endif

#ifdef PRX_TSAN_ANNOTATE_LOCKS
#include <sanitizer/tsan_interface.h>
#endif

class PRXWaitCondition;

/// A Qt mutex that ThreadSanitizer can see. The distribution's Qt is not instrumented, so the detector
/// cannot tell that a QMutex orders the memory it guards and would report every guarded access as a race.
/// In ThreadSanitizer builds each lock and unlock is announced to the detector; in every other build this
/// is the Qt mutex and nothing more. It is BasicLockable: std::lock_guard and std::unique_lock take it.
template<class QtMutex, bool Recursive>
class PRXBasicMutex
{
public:
    PRXBasicMutex()
    {
#ifdef PRX_TSAN_ANNOTATE_LOCKS
        __tsan_mutex_create(this, Recursive ? __tsan_mutex_write_reentrant : 0u);
#endif
    }

    ~PRXBasicMutex()
    {
#ifdef PRX_TSAN_ANNOTATE_LOCKS
        __tsan_mutex_destroy(this, 0);
#endif
    }

    PRXBasicMutex(const PRXBasicMutex &) = delete;
    PRXBasicMutex &operator=(const PRXBasicMutex &) = delete;

    void lock()
    {
#ifdef PRX_TSAN_ANNOTATE_LOCKS
        __tsan_mutex_pre_lock(this, 0);
#endif
        m_mutex.lock();
#ifdef PRX_TSAN_ANNOTATE_LOCKS
        __tsan_mutex_post_lock(this, 0, 0);
#endif
    }

    void unlock()
    {
#ifdef PRX_TSAN_ANNOTATE_LOCKS
        __tsan_mutex_pre_unlock(this, 0);
#endif
        m_mutex.unlock();
#ifdef PRX_TSAN_ANNOTATE_LOCKS
        __tsan_mutex_post_unlock(this, 0);
#endif
    }

    /// The Qt mutex itself, for Qt calls that need it. Locking it directly hides the lock from the detector.
    QtMutex *nativeHandle() { return &m_mutex; }

private:
    friend class PRXWaitCondition;

    // A wait on a condition releases and retakes the mutex inside Qt; these tell the detector so.
    void announceReleased()
    {
#ifdef PRX_TSAN_ANNOTATE_LOCKS
        __tsan_mutex_pre_unlock(this, 0);
        __tsan_mutex_post_unlock(this, 0);
#endif
    }

    void announceRetaken()
    {
#ifdef PRX_TSAN_ANNOTATE_LOCKS
        __tsan_mutex_pre_lock(this, 0);
        __tsan_mutex_post_lock(this, 0, 0);
#endif
    }

    QtMutex m_mutex;
};

/// Non-recursive QMutex.
using PRXMutex = PRXBasicMutex<QMutex, false>;
/// QRecursiveMutex: the thread that holds it may take it again.
using PRXRecursiveMutex = PRXBasicMutex<QRecursiveMutex, true>;
