#pragma once

#include "TKWService_export.h"

#include "PRXMutex.h"
#include "VNOList.h"

#include <QObject>
#include <QString>

#include <exception>
#include <memory>

class IPRXProgressForm;
class IPRXTransitionProject;
class PRXTransitionThread;

/// Runs conversions on worker threads while the calling (main) thread waits in a local event loop. Threads
/// start in the order added, at most the ideal thread count at once, and only while the estimated memory
/// use stays under 85 percent of physical memory; when nothing runs, the first waiting conversion starts
/// regardless. A block-run conversion whose after part (the save) has started gives its place up: it still
/// runs, and counts as running for the memory rule and the end of the run, but not for the count. Progress goes to the form as the title and "(done/all)", from 30 to 90 percent.
///
/// Everything here runs on the thread that made the manager (the main thread); only the projects' worker
/// and after parts run on the worker threads.
class TKW_EXPORT PRXTransitionThreadManager : public QObject
{
    Q_OBJECT

public:
    /// Main thread. progressForm may be null and is not owned.
    PRXTransitionThreadManager(IPRXProgressForm *progressForm, const QString &title);
    /// Main thread. Deletes every thread it holds (and so every project not yet handled).
    ~PRXTransitionThreadManager() override;

    /// Main thread. Takes ownership of project and queues a thread for it. Throws PRXException for null.
    void addThread(IPRXTransitionProject *project);
    /// Main thread. Runs every added thread and returns when all have ended and their ends are handled.
    /// Joint progress is off meanwhile and back on on every way out. When a project failed, the other
    /// conversions still run to their end, and then the first failure is rethrown here.
    void startThreadList();

Q_SIGNALS:
    /// Main thread: nothing is left to run.
    void threadExecEnd();

public Q_SLOTS:
    /// Main thread, queued from a worker's finished(): handles that worker's end, then starts what may start.
    void threadEnd();
    /// Main thread, from a thread's endThread(): reports progress; emits threadExecEnd() when all have ended.
    void onUpdateProgressForm();
    /// Main thread, queued from a worker whose after part started: starts what may start in its place.
    void threadAfterPartStarted();

private:
    /// Main thread, under the recursive mutex. Starts what may start; emits threadExecEnd() when nothing is left.
    /// Without mayForce, the first pending thread is not started regardless of memory when nothing runs.
    void startNewThreads(bool mayForce = true);
    struct ThreadCounts
    {
        int notFinished = 0; // threads whose end is not handled yet
        int running = 0;     // threads running now
        int held = 0;        // running threads that hold a place (are not in their after part)
    };
    /// Main thread. The counts of every thread, in one pass without lists: each start and each end asks.
    ThreadCounts countThreads() const;
    /// Main thread. min(ideal thread count, count), an unknown ideal count (-1) counting 1.
    int getThreadCount(int count) const;
    /// Main thread. The memory estimate of converting a file of fileSize bytes.
    quint64 getMayOccupyMemory(quint64 fileSize) const;
    /// Main thread. Whether size more bytes keep the memory in use under 85 percent.
    bool canStart(quint64 size) const;
    /// Main thread. The process's resident size (kept for diagnostics; the rules do not use it).
    quint64 getCurrentMemory() const;
    /// Main thread. Keeps failure unless an earlier one is kept.
    void keepFailure(std::exception_ptr failure);

    VNOList<PRXTransitionThread *> m_allThreads;
    VNOList<PRXTransitionThread *> m_pendingThreads;
    IPRXProgressForm *m_progressForm;
    QString m_title;
    double m_progress = 0.0;
    bool m_running = true;
    std::unique_ptr<PRXRecursiveMutex> m_mutex;
    bool m_inUpdate = false;
    std::exception_ptr m_firstFailure;
};
