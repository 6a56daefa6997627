#pragma once

#include "TKWService_export.h"

#include "PRXMutex.h"

#include <QList>
#include <QObject>
#include <QString>

#include <exception>

class IPRXProgressForm;
class IPRXTransitionProject;
class PRXTransitionPoolThread;
class PRXTransitionRunnable;

/// A pool of reusable threads that run conversions (runnables) in the order added, offered to other
/// modules of the host. At most the pool size of threads run at once; a thread whose runnable's estimate
/// would take the memory in use to 85 percent or more waits until another runnable has ended, unless no
/// other thread runs one. Progress goes to the form as the title and "(finished/total)", from 30 to 80
/// percent. A runnable that throws stops the pool: nothing new starts and the first failure is rethrown
/// by startThreadList once every thread has ended.
///
/// The manager's operations and slots run on the thread that made it (the main thread), except
/// tooManyThreadsActive and setAbNormal, which any thread may call. The lists are changed only under the
/// manager's mutex.
class TKW_EXPORT PRXTransitionThreadPoolManager : public QObject
{
    Q_OBJECT

public:
    /// Main thread. progressForm may be null and is not owned.
    PRXTransitionThreadPoolManager(IPRXProgressForm *progressForm, const QString &title);
    /// Main thread. Stops the pool (waiting threads end without running), waits for the active threads,
    /// still running their main-thread parts meanwhile, and deletes threads, runnables and their projects.
    ~PRXTransitionThreadPoolManager() override;

    /// Main thread. Takes ownership of project and queues a runnable for it.
    void addRunnable(IPRXTransitionProject *project);
    /// Main thread. Sizes the pool, starts up to that many runnables and, unless the pool was stopped
    /// before, waits until everything has ended. Joint progress is off meanwhile and back on on every way
    /// out. Rethrows the first failure of a runnable once every thread has ended.
    void startThreadList();
    /// Main thread. Waits in a local event loop until no thread is active (at once when none is) and
    /// answers whether everything ran: nothing pending, nothing active and the pool not stopped.
    bool waitForDone();
    /// Any thread. Whether a runnable of fileSize bytes should wait (see the class comment).
    bool tooManyThreadsActive(quint64 fileSize);
    /// Any thread. Stops the pool: waiting threads end, no further runnable starts. The argument is not used.
    void setAbNormal(const qint64 &reason);

Q_SIGNALS:
    /// Main thread: no thread is active and nothing more will start.
    void threadExecEnd();

public Q_SLOTS:
    /// Main thread, queued from a pool thread's finished(): the thread becomes idle (an extra thread is
    /// deleted), then what may start starts.
    void threadEnd();
    /// Main thread, queued from a runnable's endRunnable(): reports progress and wakes the first waiting thread.
    void onUpdateProgressForm();

private:
    friend class PRXTransitionPoolThread;

    /// Main thread. Emits threadExecEnd() when nothing more will run; otherwise starts a pending runnable
    /// when nothing runs, or wakes the first waiting thread.
    void startNewThreads();
    /// Main thread, holding the mutex. Runs runnable on an idle thread or on a new one.
    void startThread(PRXTransitionRunnable *runnable);
    /// Main thread. Wakes every waiting thread and waits for every active one, outside the mutex.
    void waitToAbNormal();
    /// Any thread. min(max(ideal thread count, 1), count).
    int getThreadCount(int count) const;
    /// Any thread. The memory estimate of converting a file of fileSize bytes.
    quint64 getMayOccupyMemory(quint64 fileSize) const;
    /// Any thread. Whether size more bytes keep the memory in use under 85 percent.
    bool canStart(quint64 size) const;
    /// Any thread. The process's resident size (kept for diagnostics; the rules do not use it).
    quint64 getCurrentMemory() const;
    /// Any thread, holding the mutex. The rule of tooManyThreadsActive.
    bool tooManyThreadsActiveLocked(quint64 fileSize) const;
    /// Any thread, holding the mutex. Stops the pool, keeps failure and wakes every waiting thread.
    void abandonLocked(std::exception_ptr failure);
    /// Any thread, holding the mutex. Keeps failure unless an earlier one is kept.
    void keepFailureLocked(std::exception_ptr failure);

    bool m_normal = true;
    PRXMutex m_mutex;
    QList<PRXTransitionPoolThread *> m_waitingThreads;
    QList<PRXTransitionPoolThread *> m_activeThreads;
    QList<PRXTransitionRunnable *> m_pendingRunnables;
    QList<PRXTransitionPoolThread *> m_extraThreads;
    QList<PRXTransitionPoolThread *> m_idleThreads;
    IPRXProgressForm *m_progressForm;
    QString m_title;
    double m_progress = 0.0;
    int m_poolSize;
    int m_totalRunnables = 0;
    int m_finishedRunnables = 0;
    std::exception_ptr m_firstFailure;
};
