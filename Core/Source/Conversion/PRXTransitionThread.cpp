/*
 * Splits a conversion between a worker and the main thread. run() goes through extecute() and
 * stores the outcome in m_failure; once the thread has finished, afterMainThreadExecute() reads
 * it, does the main-thread work still open and lets the project go. isBlockRunMainThread() decides
 * which side starts that work.
 */
#include "PRXTransitionThread.h"

#include "IPRXTransitionProject.h"
#include "PRXBlockRunner.h"

PRXTransitionThread::PRXTransitionThread(IPRXTransitionProject *project, PRXTransitionThreadManager *manager)
    : QThread(nullptr)
    , m_project(project)
    , m_manager(manager)
{
}

PRXTransitionThread::~PRXTransitionThread()
{
    quit();
    wait();
    std::lock_guard<std::mutex> lock(m_endMutex);
}

quint32 PRXTransitionThread::getFileSize() const
{
    if (!m_project)
        return 0;
    try {
        return m_project->getFileSize();
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_failureMutex);
        // The first failure stays when the size is asked again.
        if (!m_failure)
            m_failure = std::current_exception();
        return 0;
    }
}

bool PRXTransitionThread::isNotStarRun() const
{
    return m_notFinished;
}

void PRXTransitionThread::extecute()
{
    if (!m_project)
        return;
    m_project->execute();
    if (!m_project->isBlockRunMainThread())
        return;
    IPRXTransitionProject *project = m_project.get();
    PRXBlockRunner::start([project]() { project->mainThreadExecute(); });
    // The after part saves the converted file and waits mostly for the disk: the next conversion may
    // take this thread's place meanwhile.
    m_inAfterPart.store(true, std::memory_order_release);
    // The flag is set before the signal, so the slot that counts held places already finds this
    // one free.
    Q_EMIT afterPartStarted();
    m_project->afterExecute();
}

void PRXTransitionThread::run()
{
    std::exception_ptr failure;
    try {
        extecute();
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(m_failureMutex);
    m_failure = failure;
}

void PRXTransitionThread::afterMainThreadExecute()
{
    if (!m_notFinished)
        return;
    // A copy, so the lock is free again when the catch below takes it.
    std::exception_ptr failed = failure();
    if (m_project && !failed && !m_project->isBlockRunMainThread()) {
        try {
            m_project->mainThreadExecute();
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_failureMutex);
            m_failure = std::current_exception();
        }
    }
    // Cleared before the signal, whose slot counts the threads still open: the second of four to
    // end shows (2/4) and 60 percent.
    m_notFinished = false;
    Q_EMIT endThread();
    m_project.reset();
}

void PRXTransitionThread::noteFinishedEmitted()
{
    std::lock_guard<std::mutex> lock(m_endMutex);
}

std::exception_ptr PRXTransitionThread::failure() const
{
    std::lock_guard<std::mutex> lock(m_failureMutex);
    return m_failure;
}
