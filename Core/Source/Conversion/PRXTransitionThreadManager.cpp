#include "PRXTransitionThreadManager.h"

#include "IPRXJointProgressForm.h"
#include "IPRXProgressForm.h"
#include "IPRXTransitionProject.h"
#include "PRXException.h"
#include "PRXSysUtils.h"
#include "PRXTransitionMemory_p.h"
#include "PRXTransitionThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <limits>

namespace {

void setJointProgress(IPRXJointProgressForm *form, bool on)
{
    if (form)
        form->setJointProgress(on);
}

} // namespace

PRXTransitionThreadManager::PRXTransitionThreadManager(IPRXProgressForm *progressForm, const QString &title)
    : m_progressForm(progressForm)
    , m_title(title)
    , m_mutex(std::make_unique<PRXRecursiveMutex>())
{
}

PRXTransitionThreadManager::~PRXTransitionThreadManager()
{
    // A pending thread is also in the list of all threads: delete each once.
    qDeleteAll(m_allThreads);
    m_allThreads.clear();
    m_pendingThreads.clear();
}

void PRXTransitionThreadManager::addThread(IPRXTransitionProject *project)
{
    if (!project)
        throw PRXException(QStringLiteral("PRXTransitionThreadManager::addThread: no project to convert"), -1);
    auto *thread = new PRXTransitionThread(project, this);
    connect(thread, &QThread::finished, this, &PRXTransitionThreadManager::threadEnd, Qt::QueuedConnection);
    connect(thread, &QThread::finished, thread, [thread] { thread->noteFinishedEmitted(); }, Qt::DirectConnection);
    connect(thread, &PRXTransitionThread::afterPartStarted, this, &PRXTransitionThreadManager::threadAfterPartStarted,
            Qt::QueuedConnection);
    // Emitted on this thread, so it runs the progress update at once.
    connect(thread, &PRXTransitionThread::endThread, this, &PRXTransitionThreadManager::onUpdateProgressForm,
            Qt::AutoConnection);
    m_allThreads.append(thread);
    m_pendingThreads.append(thread);
}

void PRXTransitionThreadManager::startThreadList()
{
    // A manager may be given more threads after a run; without this it would return while they run.
    m_running = true;
    IPRXJointProgressForm *joint = dynamic_cast<IPRXJointProgressForm *>(m_progressForm);
    setJointProgress(joint, false);
    try {
        startNewThreads();
        if (m_running) {
            QEventLoop loop;
            connect(this, &PRXTransitionThreadManager::threadExecEnd, &loop, &QEventLoop::quit);
            // Started from inside a queued call, a local loop of the glib dispatcher does not see the
            // events queued behind that call (a worker's main-thread request among them) until something
            // new is posted; this event is that something.
            QCoreApplication::postEvent(this, new QEvent(QEvent::None));
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        setJointProgress(joint, true);
        throw;
    }
    setJointProgress(joint, true);

    if (m_firstFailure) {
        std::exception_ptr failure = m_firstFailure;
        m_firstFailure = nullptr;
        std::rethrow_exception(failure);
    }
}

void PRXTransitionThreadManager::threadEnd()
{
    auto *thread = qobject_cast<PRXTransitionThread *>(sender());
    if (!thread || !m_allThreads.contains(thread))
        return;
    // Nothing may leave this slot: an exception in a queued call would end the event loop while other
    // workers still run. Failures are kept for startThreadList.
    try {
        thread->afterMainThreadExecute();
    } catch (...) {
        keepFailure(std::current_exception());
    }
    keepFailure(thread->failure());
    try {
        startNewThreads();
    } catch (...) {
        keepFailure(std::current_exception());
    }
}

void PRXTransitionThreadManager::threadAfterPartStarted()
{
    auto *thread = qobject_cast<PRXTransitionThread *>(sender());
    // Posted before the thread's finished(), so its end is not handled yet; the check keeps a late call
    // from ending a run twice.
    if (!thread || !m_allThreads.contains(thread) || !thread->isNotStarRun() || m_pendingThreads.isEmpty())
        return;
    try {
        startNewThreads(false);
    } catch (...) {
        keepFailure(std::current_exception());
    }
}

void PRXTransitionThreadManager::onUpdateProgressForm()
{
    const ThreadCounts counts = countThreads();
    const int all = m_allThreads.size();
    const int done = all - counts.notFinished;

    if (m_progressForm && all > 0) {
        m_progress = done * 60.0 / all;
        // The form may run the event loop and so bring this slot back; the inner call skips the form and
        // leaves the flag to the outer one, which shows the newest figure once the form returns.
        if (!m_inUpdate) {
            struct ClearInUpdate
            {
                bool &flag;
                ~ClearInUpdate() { flag = false; }
            } clearInUpdate{m_inUpdate};
            m_inUpdate = true;
            int shown = -1;
            int shownDone = -1;
            for (;;) {
                const int nowDone = all - countThreads().notFinished;
                const int percent = int(nowDone * 60.0 / all + 30.0);
                if (nowDone == shownDone && percent == shown)
                    break;
                shown = percent;
                shownDone = nowDone;
                m_progressForm->setProgress(
                    m_title % QStringLiteral("(%1/%2)").arg(QString::number(nowDone), QString::number(all)), percent);
            }
        }
    }
    if (counts.notFinished == 0 && counts.running == 0) {
        m_running = false;
        Q_EMIT threadExecEnd();
    }
}

void PRXTransitionThreadManager::startNewThreads(bool mayForce)
{
    std::lock_guard<PRXRecursiveMutex> lock(*m_mutex);

    const ThreadCounts counts = countThreads();
    if (counts.notFinished == 0 && counts.running == 0) {
        m_running = false;
        Q_EMIT threadExecEnd();
        return;
    }
    if (m_pendingThreads.isEmpty())
        return;

    // Free places: min(c - running, pending), never more than c at once. (min(c, pending) - running would
    // let the last pending threads wait for every running one once fewer than c are left.) A thread that
    // is only saving its file holds no place, but at most c + 1 threads run in all: the saves serialize the
    // file (CPU work) before they wait for the disk, and more threads than the machine runs at once slowed
    // the conversions down (with all cores, c + 1 beat 2c by a fifth); nor does a slow disk pile up
    // threads and their converted models.
    const int runningCount = counts.running;
    const int heldCount = counts.held;
    const int ideal = getThreadCount(std::numeric_limits<int>::max());
    const int freeCount = std::max(0, std::min(getThreadCount(heldCount + m_pendingThreads.size()) - heldCount,
                                               ideal + 1 - runningCount));

    // In the order added, while the estimates of the threads chosen in this call fit; the first that does
    // not fit ends the walk, so a large file is never overtaken by smaller ones behind it.
    VNOList<PRXTransitionThread *> chosen;
    VNOList<PRXTransitionThread *> failed;
    quint64 estimate = 0;
    for (PRXTransitionThread *thread : qAsConst(m_pendingThreads)) {
        if (chosen.size() == freeCount)
            break;
        const quint32 size = thread->getFileSize();
        // A project whose size query threw never starts; its end is handled at once, like a failed run.
        if (thread->failure()) {
            failed.append(thread);
            continue;
        }
        estimate += getMayOccupyMemory(size);
        if (!canStart(estimate))
            break;
        chosen.append(thread);
    }
    for (PRXTransitionThread *thread : qAsConst(failed)) {
        m_pendingThreads.removeOne(thread);
        keepFailure(thread->failure());
        // Marks it finished and reports the progress; when it was the last, the run is over here.
        thread->afterMainThreadExecute();
    }
    // A file too large for the memory left still converts, alone; only once a thread has ended, as it
    // always did (a thread in its after part may have ended by the time its call comes).
    if (mayForce && chosen.isEmpty() && runningCount == 0 && !m_pendingThreads.isEmpty())
        chosen.append(m_pendingThreads.first());

    for (PRXTransitionThread *thread : qAsConst(chosen)) {
        thread->start(QThread::InheritPriority);
        m_pendingThreads.removeOne(thread);
    }
}

PRXTransitionThreadManager::ThreadCounts PRXTransitionThreadManager::countThreads() const
{
    ThreadCounts counts;
    for (PRXTransitionThread *thread : m_allThreads) {
        if (thread->isNotStarRun())
            ++counts.notFinished;
        if (thread->isRunning()) {
            ++counts.running;
            if (!thread->isInAfterPart())
                ++counts.held;
        }
    }
    return counts;
}

int PRXTransitionThreadManager::getThreadCount(int count) const
{
    int ideal = PRXSysUtils::idealThreadCount();
    if (ideal == -1)
        ideal = 1;
    return std::min(ideal, count);
}

quint64 PRXTransitionThreadManager::getMayOccupyMemory(quint64 fileSize) const
{
    return PRXTransitionMemory::mayOccupyMemory(fileSize);
}

bool PRXTransitionThreadManager::canStart(quint64 size) const
{
    return PRXTransitionMemory::canStart(size);
}

quint64 PRXTransitionThreadManager::getCurrentMemory() const
{
    return PRXSysUtils::getMemoryWorkingSetSize();
}

void PRXTransitionThreadManager::keepFailure(std::exception_ptr failure)
{
    if (failure && !m_firstFailure)
        m_firstFailure = failure;
}
