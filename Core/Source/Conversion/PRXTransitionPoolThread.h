#pragma once

#include "TKWService_export.h"

#include "PRXWaitCondition.h"

#include <QThread>

#include <mutex>

class PRXTransitionRunnable;
class PRXTransitionThreadPoolManager;

/// A reusable thread of PRXTransitionThreadPoolManager. It runs its runnable and then takes the next
/// pending one; a thread made beyond the pool size (an extra thread) runs one and ends.
class TKW_EXPORT PRXTransitionPoolThread : public QThread
{
    Q_OBJECT

public:
    /// Main thread. The manager is the QObject parent.
    explicit PRXTransitionPoolThread(PRXTransitionThreadPoolManager *manager);
    /// Main thread. Waits for the thread to end.
    ~PRXTransitionPoolThread() override;

    /// Main thread, holding the manager's mutex. The runnable to run next and whether this is an extra thread.
    void init(PRXTransitionRunnable *runnable, bool extra);

protected:
    /// Pool thread. Holds the manager's mutex except while a runnable runs and while it waits for memory.
    void run() override;

private:
    friend class PRXTransitionThreadPoolManager;

    /// Pool thread, from finished() (connected directly, after the manager's queued connection).
    void noteFinishedEmitted();

    PRXWaitCondition m_condition;
    bool m_extra = false;
    PRXTransitionRunnable *m_runnable = nullptr;
    PRXTransitionThreadPoolManager *m_manager;

    // Qt emits finished() after run() has returned, and reads this object while doing so; the destructor
    // must come after that. QThread::wait() makes sure of it with Qt's own lock, which ThreadSanitizer
    // cannot see, so the end of the emission and the destructor also pass through this lock.
    std::mutex m_endMutex;
};
