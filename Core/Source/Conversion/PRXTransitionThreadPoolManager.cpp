#include "PRXTransitionThreadPoolManager.h"

#include "IPRXJointProgressForm.h"
#include "IPRXProgressForm.h"
#include "PRXBlockRunner.h"
#include "PRXSysUtils.h"
#include "PRXTransitionMemory_p.h"
#include "PRXTransitionPoolThread.h"
#include "PRXTransitionRunnable.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <mutex>

namespace {

void setJointProgress(IPRXJointProgressForm *form, bool on)
{
    if (form)
        form->setJointProgress(on);
}

} // namespace

PRXTransitionThreadPoolManager::PRXTransitionThreadPoolManager(IPRXProgressForm *progressForm,
                                                               const QString &title)
    : m_progressForm(progressForm)
    , m_title(title)
    , m_poolSize(PRXSysUtils::idealThreadCount() + 1)
{
}

PRXTransitionThreadPoolManager::~PRXTransitionThreadPoolManager()
{
    // Stop first: a woken thread must end, not start its runnable while this thread waits for it.
    {
        std::lock_guard<PRXMutex> lock(m_mutex);
        m_normal = false;
    }
    waitToAbNormal();
    // The threads and runnables are children and go with the QObject base; every thread has ended.
}

void PRXTransitionThreadPoolManager::addRunnable(IPRXTransitionProject *project)
{
    auto *runnable = new PRXTransitionRunnable(this, project);
    // Emitted on a pool thread, so the update is queued to this thread.
    connect(runnable, &PRXTransitionRunnable::endRunnable, this,
            &PRXTransitionThreadPoolManager::onUpdateProgressForm, Qt::AutoConnection);
    std::lock_guard<PRXMutex> lock(m_mutex);
    m_pendingRunnables.append(runnable);
    ++m_totalRunnables;
}

void PRXTransitionThreadPoolManager::startThreadList()
{
    IPRXJointProgressForm *joint = dynamic_cast<IPRXJointProgressForm *>(m_progressForm);
    setJointProgress(joint, false);
    bool waited = false;
    try {
        bool normal = false;
        {
            std::lock_guard<PRXMutex> lock(m_mutex);
            m_poolSize = getThreadCount(m_pendingRunnables.size());
            if (!canStart(0))
                m_poolSize = 1;
            for (int started = 0; started < m_poolSize && !m_pendingRunnables.isEmpty(); ++started)
                startThread(m_pendingRunnables.takeFirst());
            normal = m_normal;
        }
        if (normal) {
            waitForDone();
            waited = true;
        }
    } catch (...) {
        setJointProgress(joint, true);
        throw;
    }
    setJointProgress(joint, true);

    if (waited) {
        std::exception_ptr failure;
        {
            std::lock_guard<PRXMutex> lock(m_mutex);
            std::swap(failure, m_firstFailure);
        }
        if (failure)
            std::rethrow_exception(failure);
    }
}

bool PRXTransitionThreadPoolManager::waitForDone()
{
    bool active = false;
    {
        std::lock_guard<PRXMutex> lock(m_mutex);
        active = !m_activeThreads.isEmpty();
    }
    // With no thread active nothing would ever end the loop.
    if (active) {
        QEventLoop loop;
        connect(this, &PRXTransitionThreadPoolManager::threadExecEnd, &loop, &QEventLoop::quit);
        // Started from inside a queued call, a local loop of the glib dispatcher does not see the events
        // queued behind that call (a worker's main-thread request among them) until something new is
        // posted; this event is that something.
        QCoreApplication::postEvent(this, new QEvent(QEvent::None));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        waitToAbNormal();
    }
    std::lock_guard<PRXMutex> lock(m_mutex);
    return m_pendingRunnables.isEmpty() && m_activeThreads.isEmpty() && m_normal;
}

bool PRXTransitionThreadPoolManager::tooManyThreadsActive(quint64 fileSize)
{
    std::lock_guard<PRXMutex> lock(m_mutex);
    return tooManyThreadsActiveLocked(fileSize);
}

void PRXTransitionThreadPoolManager::setAbNormal(const qint64 &reason)
{
    Q_UNUSED(reason);
    std::lock_guard<PRXMutex> lock(m_mutex);
    abandonLocked(nullptr);
}

void PRXTransitionThreadPoolManager::threadEnd()
{
    auto *thread = qobject_cast<PRXTransitionPoolThread *>(sender());
    if (!thread)
        return;
    bool remove = false;
    {
        std::lock_guard<PRXMutex> lock(m_mutex);
        if (!m_activeThreads.removeOne(thread))
            return;
        remove = m_extraThreads.removeOne(thread);
        if (!remove)
            m_idleThreads.append(thread);
    }
    // Outside the lock: the destructor waits for the thread to leave Qt's finishing code.
    if (remove)
        delete thread;
    startNewThreads();
}

void PRXTransitionThreadPoolManager::onUpdateProgressForm()
{
    ++m_finishedRunnables;
    try {
        if (m_progressForm && m_totalRunnables > 0) {
            m_progress = m_finishedRunnables * 50.0 / m_totalRunnables;
            m_progressForm->setProgress(m_title % QStringLiteral("(%1/%2)").arg(QString::number(m_finishedRunnables),
                                                                                QString::number(m_totalRunnables)),
                                        int(m_progress + 30.0));
        }
    } catch (...) {
        // Nothing may leave a queued slot; the failure reaches startThreadList.
        std::lock_guard<PRXMutex> lock(m_mutex);
        keepFailureLocked(std::current_exception());
    }
    std::lock_guard<PRXMutex> lock(m_mutex);
    if (!m_waitingThreads.isEmpty())
        m_waitingThreads.takeFirst()->m_condition.wakeOne();
}

void PRXTransitionThreadPoolManager::startNewThreads()
{
    bool ended = false;
    {
        std::lock_guard<PRXMutex> lock(m_mutex);
        if (m_activeThreads.size() > m_poolSize)
            return;
        ended = m_activeThreads.isEmpty() && (!m_normal || m_pendingRunnables.isEmpty());
        if (m_normal) {
            if (m_waitingThreads.isEmpty() && m_activeThreads.isEmpty() && !m_pendingRunnables.isEmpty())
                startThread(m_pendingRunnables.takeFirst());
            else if (!m_waitingThreads.isEmpty())
                m_waitingThreads.takeFirst()->m_condition.wakeOne();
        }
    }
    if (ended)
        Q_EMIT threadExecEnd();
}

void PRXTransitionThreadPoolManager::startThread(PRXTransitionRunnable *runnable)
{
    if (!m_idleThreads.isEmpty()) {
        PRXTransitionPoolThread *thread = m_idleThreads.takeFirst();
        thread->init(runnable, false);
        m_activeThreads.append(thread);
        thread->start();
        return;
    }
    auto *thread = new PRXTransitionPoolThread(this);
    thread->setObjectName(QStringLiteral("Thread (pooled)"));
    connect(thread, &QThread::finished, this, &PRXTransitionThreadPoolManager::threadEnd, Qt::QueuedConnection);
    connect(thread, &QThread::finished, thread, [thread] { thread->noteFinishedEmitted(); }, Qt::DirectConnection);
    m_activeThreads.append(thread);
    const bool extra = m_activeThreads.size() > m_poolSize;
    if (extra)
        m_extraThreads.append(thread);
    thread->init(runnable, extra);
    thread->start(QThread::InheritPriority);
}

void PRXTransitionThreadPoolManager::waitToAbNormal()
{
    QList<PRXTransitionPoolThread *> active;
    {
        std::lock_guard<PRXMutex> lock(m_mutex);
        for (PRXTransitionPoolThread *thread : qAsConst(m_waitingThreads))
            thread->m_condition.wakeOne();
        m_waitingThreads.clear();
        active.swap(m_activeThreads);
    }
    // Never wait holding the mutex: the threads need it to end. A thread may be waiting for its
    // main-thread part, which only this thread can run, so those are served while waiting.
    for (PRXTransitionPoolThread *thread : qAsConst(active)) {
        while (!thread->wait(10))
            PRXBlockRunner::servePending();
    }
    // The threads' last unlock comes before their end; taking the lock once orders it before what this
    // thread does next (destroying the mutex among it) also for ThreadSanitizer.
    std::lock_guard<PRXMutex> lock(m_mutex);
}

int PRXTransitionThreadPoolManager::getThreadCount(int count) const
{
    return std::min(std::max(PRXSysUtils::idealThreadCount(), 1), count);
}

quint64 PRXTransitionThreadPoolManager::getMayOccupyMemory(quint64 fileSize) const
{
    return PRXTransitionMemory::mayOccupyMemory(fileSize);
}

bool PRXTransitionThreadPoolManager::canStart(quint64 size) const
{
    return PRXTransitionMemory::canStart(size);
}

quint64 PRXTransitionThreadPoolManager::getCurrentMemory() const
{
    return PRXSysUtils::getMemoryWorkingSetSize();
}

bool PRXTransitionThreadPoolManager::tooManyThreadsActiveLocked(quint64 fileSize) const
{
    // The asking thread is active and not waiting. When no other active thread runs a runnable, nothing
    // would ever wake it, so it runs (as the thread manager starts the first conversion anyway).
    const int active = m_activeThreads.size();
    if (active - m_waitingThreads.size() <= 1)
        return false;
    if (active > m_poolSize)
        return true;
    return !canStart(getMayOccupyMemory(fileSize));
}

void PRXTransitionThreadPoolManager::abandonLocked(std::exception_ptr failure)
{
    keepFailureLocked(failure);
    m_normal = false;
    // Every waiting thread must see the cleared flag and end; one woken at a time would leave the rest
    // asleep for ever.
    for (PRXTransitionPoolThread *thread : qAsConst(m_waitingThreads))
        thread->m_condition.wakeOne();
    m_waitingThreads.clear();
}

void PRXTransitionThreadPoolManager::keepFailureLocked(std::exception_ptr failure)
{
    if (failure && !m_firstFailure)
        m_firstFailure = failure;
}
