/*
 * Gives tests of conversion threads scripted projects, gates to hold them and a trace of what ran
 * when. Projects record their steps in the trace of a shared Bench, and the static Trace functions
 * judge a copy of it for order, overlap and counts. A Controller runs the test's script on its own
 * thread, waiting for trace states and collecting failures, while the thread that calls finish()
 * serves pending block-run work. Any failure opens all gates, so held projects can go on.
 */
#include "TransitionTestHarness.h"

#include "PRXBlockRunner.h"
#include "PRXException.h"
#include "PRXSysUtils.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace harness {

namespace {

bool onMainThread()
{
    // Without an application object there is no main thread to compare with, and the answer is
    // false.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void Trace::record(int project, Event event)
{
    TraceEntry entry;
    entry.project = project;
    entry.event = event;
    entry.onMainThread = onMainThread();
    entry.thread = QThread::currentThread();
    {
        // The entry is filled in before locking, so the trace order is the order in which threads
        // got this mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.append(entry);
    }
    m_changed.notify_all();
}

QVector<TraceEntry> Trace::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

bool Trace::waitFor(const std::function<bool(const QVector<TraceEntry> &)> &predicate, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is tested before the first sleep, so an event recorded earlier is not missed.
    // It runs with m_mutex held and must not call record() or entries(), which would lock it
    // again.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return predicate(m_entries); });
}

int Trace::indexOf(const QVector<TraceEntry> &entries, int project, Event event)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).project == project && entries.at(i).event == event)
            return i;
    }
    return -1;
}

int Trace::count(const QVector<TraceEntry> &entries, Event event)
{
    int n = 0;
    for (const TraceEntry &entry : entries)
        n += entry.event == event ? 1 : 0;
    return n;
}

std::set<int> Trace::projectsWith(const QVector<TraceEntry> &entries, Event event)
{
    std::set<int> projects;
    for (const TraceEntry &entry : entries) {
        if (entry.event == event)
            projects.insert(entry.project);
    }
    return projects;
}

// Replays the trace as a counter: start, start, end, start gives 1, 2, 1, 2, so the peak is 2.
int Trace::peakConcurrency(const QVector<TraceEntry> &entries)
{
    int current = 0;
    int peak = 0;
    for (const TraceEntry &entry : entries) {
        if (entry.event == Event::ExecuteStart)
            peak = std::max(peak, ++current);
        else if (entry.event == Event::ExecuteEnd)
            --current;
    }
    return peak;
}

bool Trace::mainPartsSerial(const QVector<TraceEntry> &entries)
{
    int inside = 0;
    for (const TraceEntry &entry : entries) {
        // A second MainStart before the MainEnd of the first brings the counter to 2 and shows an
        // overlap.
        if (entry.event == Event::MainStart && ++inside > 1)
            return false;
        if (entry.event == Event::MainEnd)
            --inside;
    }
    return true;
}

void Gate::open()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing here resets the flag, so a wait() that comes after open() returns true at once.
        m_open = true;
    }
    m_opened.notify_all();
}

bool Gate::wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_opened.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_open; });
}

Bench::Bench(int gates)
{
    // Creates one gate more than asked for, so ids index directly: Bench(3) has gates 0 to 3, and
    // projects can be numbered from 1.
    for (int i = 0; i <= gates; ++i)
        m_gates.push_back(std::make_unique<Gate>());
}

Gate &Bench::gate(int id)
{
    return *m_gates.at(size_t(id));
}

void Bench::openAll()
{
    for (const std::unique_ptr<Gate> &gate : m_gates)
        gate->open();
}

RecordingProject::RecordingProject(Bench &bench, Script script)
    : m_bench(bench)
    , m_script(std::move(script))
{
}

RecordingProject::~RecordingProject()
{
    // Destruction still writes to the trace, so the bench must outlive its projects.
    m_bench.trace.record(m_script.id, Event::Destroyed);
}

void RecordingProject::execute()
{
    m_bench.trace.record(m_script.id, Event::ExecuteStart);
    if (m_script.gated)
        m_bench.gate(m_script.id).wait();
    if (m_script.workerWork)
        m_script.workerWork();
    // Recorded before failIf() can throw, so a project scripted to fail here still closes its
    // ExecuteStart and peakConcurrency() stays balanced.
    m_bench.trace.record(m_script.id, Event::ExecuteEnd);
    failIf(Failure::InExecute);
}

quint32 RecordingProject::getFileSize() const
{
    return m_script.fileSize;
}

void RecordingProject::mainThreadExecute()
{
    m_bench.trace.record(m_script.id, Event::MainStart);
    if (m_script.mainWork)
        m_script.mainWork();
    m_bench.trace.record(m_script.id, Event::MainEnd);
    failIf(Failure::InMain);
}

void RecordingProject::afterExecute()
{
    m_bench.trace.record(m_script.id, Event::After);
    failIf(Failure::InAfter);
}

bool RecordingProject::isBlockRunMainThread() const
{
    return m_script.blockRun;
}

// Throws only at the step the script names. Project 3 fails with "project 3 failed", carrying code
// 1003 if the kind is Framework; other kinds give a std::runtime_error without a code.
void RecordingProject::failIf(Failure where) const
{
    if (m_script.failure != where)
        return;
    const QString message = QStringLiteral("project %1 failed").arg(m_script.id);
    if (m_script.failureKind == FailureKind::Framework)
        throw PRXException(message, 1000 + m_script.id);
    throw std::runtime_error(message.toStdString());
}

void RecordingProgressForm::start(const QString &text)
{
    calls.append(QStringLiteral("start:") % text);
}

void RecordingProgressForm::setProgress(const QString &text, int percent)
{
    // Both values go into one arg() call, so a "%2" inside the text is not replaced by the
    // percentage.
    calls.append(QStringLiteral("progress:%1:%2").arg(text, QString::number(percent)));
}

void RecordingProgressForm::finish()
{
    calls.append(QStringLiteral("finish"));
}

void RecordingProgressForm::setJointProgress(bool on)
{
    calls.append(on ? QStringLiteral("joint:on") : QStringLiteral("joint:off"));
}

Watchdog::Watchdog(int seconds)
{
    m_thread = std::thread([this, seconds] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait returns false only if m_finished is still unset at the time limit. Aborting
        // ends the whole process, since deadlocked threads could not be joined.
        if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
            std::fprintf(stderr, "watchdog: the test did not finish within %d s (deadlock?)\n", seconds);
            std::fflush(stderr);
            std::abort();
        }
    });
}

Watchdog::~Watchdog()
{
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // thread's check and its sleep. The join then keeps the members alive until the thread is
        // done with them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
}

Controller::Controller(Bench &bench_, std::function<void(Controller &)> script)
    : bench(bench_)
{
    // The script is captured by copy because the thread outlives the constructor's parameter. It
    // must not let an exception escape, as that would terminate the process.
    m_thread = std::thread([this, script] {
        script(*this);
        // Whatever the script did, nothing may stay blocked.
        bench.openAll();
        m_done = true;
    });
}

Controller::~Controller()
{
    // The thread is still joinable only if finish() was not called. Gates are opened first so that
    // a script waiting on held projects can end; failures returned here are dropped.
    if (m_thread.joinable()) {
        bench.openAll();
        finish();
    }
}

bool Controller::expect(const std::function<bool(const QVector<TraceEntry> &)> &predicate, const QString &what,
                        int timeoutMs)
{
    if (bench.trace.waitFor(predicate, timeoutMs))
        return true;
    // The trace is read again after the wait has ended, so the message may show entries newer than
    // the last check.
    fail(QStringLiteral("timed out waiting for: %1\ntrace: %2").arg(what, describe(bench.trace.entries())));
    return false;
}

void Controller::fail(const QString &message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.append(message);
    }
    bench.openAll();
}

// The pause is a fixed time and not a condition: it gives other threads a chance to run but does
// not prove they are idle.
void Controller::settle()
{
    PRXBlockRunner::start([] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PRXBlockRunner::start([] {});
}

// Polls about once a millisecond instead of joining directly, because a join would block this
// thread while the script waits for it to serve work. A second call skips both steps and returns
// the same list.
QStringList Controller::finish()
{
    // The script may still be handing work to this thread (settle); serve it until the script is over.
    while (!m_done) {
        PRXBlockRunner::servePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failures;
}

SystemOverride::SystemOverride(int idealThreadCount, quint64 totalMemory, quint64 availableMemory)
{
    PRXSysUtils::setIdealThreadCountOverride(idealThreadCount);
    // A total of 0 selects the default, and the availableMemory argument is then ignored.
    if (totalMemory == 0) {
        // Ample memory, whatever the machine has: 1 TiB, all of it free.
        totalMemory = quint64(1) << 40;
        availableMemory = totalMemory;
    }
    PRXSysUtils::setPhysicalMemoryOverride(totalMemory, availableMemory);
}

SystemOverride::~SystemOverride()
{
    // Clears the overrides without restoring earlier ones, so the lifetimes of two such objects
    // should not overlap.
    PRXSysUtils::clearIdealThreadCountOverride();
    PRXSysUtils::clearPhysicalMemoryOverride();
}

QString eventName(Event event)
{
    switch (event) {
    case Event::ExecuteStart:
        return QStringLiteral("exec+");
    case Event::ExecuteEnd:
        return QStringLiteral("exec-");
    case Event::MainStart:
        return QStringLiteral("main+");
    case Event::MainEnd:
        return QStringLiteral("main-");
    case Event::After:
        return QStringLiteral("after");
    case Event::Destroyed:
        return QStringLiteral("deleted");
    }
    return QString();
}

// Project 2 starting and ending its execution reads "2:exec+ 2:exec-".
QString describe(const QVector<TraceEntry> &entries)
{
    QStringList parts;
    for (const TraceEntry &entry : entries)
        parts.append(QStringLiteral("%1:%2").arg(QString::number(entry.project), eventName(entry.event)));
    return parts.join(QLatin1Char(' '));
}

} // namespace harness
