#pragma once

#include "TKWService_export.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

class IPRXTransitionProject;
class PRXTransitionThreadManager;

/// The worker thread of one conversion, started by PRXTransitionThreadManager. It owns its project until
/// the manager has handled its end.
class TKW_EXPORT PRXTransitionThread : public QThread
{
    Q_OBJECT

public:
    /// Main thread. Takes ownership of project; the thread gets no QObject parent.
    PRXTransitionThread(IPRXTransitionProject *project, PRXTransitionThreadManager *manager);
    /// Main thread. Waits for the worker to end, then deletes the project if it still owns it.
    ~PRXTransitionThread() override;

    /// Main thread. The project's file size, 0 once the project is gone. A size query that throws is kept
    /// as the project's failure (and answers 0): the manager then ends the thread without starting it.
    quint32 getFileSize() const;
    /// Main thread. true from construction until the manager has handled the end.
    bool isNotStarRun() const;
    /// Calling thread (the worker, from run). The work of run without the thread: the project's execute,
    /// then for a block-run project its main-thread part on the main thread and its after part (marked
    /// and announced with afterPartStarted() first). Exceptions pass on to the caller.
    void extecute();
    /// Main thread. Handles the end of the worker: a project that is not block-run gets its main-thread
    /// part here (unless it failed), the thread is marked finished, endThread() is emitted and the project
    /// is deleted. A failure of the main-thread part is kept like a worker failure. Does not start threads.
    void afterMainThreadExecute();
    /// Any thread. true from the moment a block-run project's after part starts (its main-thread part is
    /// done and only the save is left): the thread then no longer holds one of the manager's places.
    bool isInAfterPart() const { return m_inAfterPart.load(std::memory_order_acquire); }
    /// Main thread, after the worker has ended. The first failure of the project (from its worker part,
    /// main-thread part or after part), or null when it succeeded.
    std::exception_ptr failure() const;

Q_SIGNALS:
    /// Emitted on the main thread when the end has been handled.
    void endThread();
    /// Emitted on the worker when a block-run project's after part starts (queued to the manager, before
    /// finished()).
    void afterPartStarted();

protected:
    /// Worker thread. Runs extecute and keeps its failure instead of letting it end the process; the
    /// main-thread and after parts of a project whose worker part failed are not run.
    void run() override;

private:
    friend class PRXTransitionThreadManager;

    /// Worker thread, from finished() (connected directly, after the manager's queued connection).
    void noteFinishedEmitted();

    std::unique_ptr<IPRXTransitionProject> m_project;
    PRXTransitionThreadManager *m_manager;
    bool m_notFinished = true;
    std::atomic<bool> m_inAfterPart{false};

    // Written by the worker at the end of run, read on the main thread when the end is handled. Qt's queued
    // finished() already orders the two; the lock also makes the hand-over visible to ThreadSanitizer.
    mutable std::mutex m_failureMutex;
    mutable std::exception_ptr m_failure;

    // Qt emits finished() after run() has returned, and reads this object while doing so; the destructor
    // must come after that. QThread::wait() makes sure of it with Qt's own lock, which ThreadSanitizer
    // cannot see, so the end of the emission and the destructor also pass through this lock.
    std::mutex m_endMutex;
};
