/*
 * Works off queued conversions under the manager's mutex, giving it up just for the conversion
 * itself and for a wait for memory. init() sets the first runnable; run() then asks its size,
 * waits if need be, runs it and fetches the next pending one. A failure goes to the manager and
 * ends the thread.
 */
#include "PRXTransitionPoolThread.h"

#include "PRXTransitionRunnable.h"
#include "PRXTransitionThreadPoolManager.h"

#include <exception>
#include <mutex>

PRXTransitionPoolThread::PRXTransitionPoolThread(PRXTransitionThreadPoolManager *manager)
    : QThread(manager)
    , m_manager(manager)
{
}

PRXTransitionPoolThread::~PRXTransitionPoolThread()
{
    quit();
    // run() needs the manager's mutex to finish, so a caller that holds it here would wait for
    // ever.
    wait();
    std::lock_guard<std::mutex> lock(m_endMutex);
}

void PRXTransitionPoolThread::init(PRXTransitionRunnable *runnable, bool extra)
{
    m_runnable = runnable;
    m_extra = extra;
}

void PRXTransitionPoolThread::noteFinishedEmitted()
{
    std::lock_guard<std::mutex> lock(m_endMutex);
}

void PRXTransitionPoolThread::run()
{
    PRXTransitionThreadPoolManager *manager = m_manager;
    std::unique_lock<PRXMutex> lock(manager->m_mutex);
    while (m_runnable) {
        // A project that cannot tell its size fails like one whose work throws: nothing may leave run().
        quint32 size = 0;
        std::exception_ptr sizeFailure;
        try {
            size = m_runnable->getFileSize();
        } catch (...) {
            sizeFailure = std::current_exception();
        }
        if (sizeFailure) {
            manager->abandonLocked(sizeFailure);
            break;
        }
        if (manager->tooManyThreadsActiveLocked(size)) {
            manager->m_waitingThreads.append(this);
            // The wait gives the mutex up and takes it back. The size is not checked again
            // afterwards: the wake-up counts as leave to start, unless m_normal was cleared.
            m_condition.wait(manager->m_mutex);
            manager->m_waitingThreads.removeOne(this);
            if (!manager->m_normal)
                break;
        }

        PRXTransitionRunnable *runnable = m_runnable;
        std::exception_ptr failure;
        lock.unlock();
        try {
            runnable->run();
        } catch (...) {
            // Kept until the mutex is held again, as abandonLocked() needs it.
            failure = std::current_exception();
        }
        lock.lock();

        if (failure) {
            manager->abandonLocked(failure);
            break;
        }
        // After a failure or setAbNormal no further runnable is started.
        if (m_extra || !manager->m_normal)
            break;
        m_runnable = manager->m_pendingRunnables.isEmpty() ? nullptr : manager->m_pendingRunnables.takeFirst();
    }
    m_runnable = nullptr;
}
