#pragma once

// Test harness for the conversion threads: projects that record what happens to them and block until a
// controller thread releases them, a recording progress form, a watchdog and the system overrides.

#include "IPRXJointProgressForm.h"
#include "IPRXProgressForm.h"
#include "IPRXTransitionProject.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace harness {

enum class Event { ExecuteStart, ExecuteEnd, MainStart, MainEnd, After, Destroyed };

struct TraceEntry
{
    int project = 0;
    Event event = Event::ExecuteStart;
    bool onMainThread = false;
    QThread *thread = nullptr;
};

/// Thread-safe record of project events, in the order they happened.
class Trace
{
public:
    void record(int project, Event event);
    QVector<TraceEntry> entries() const;
    /// Blocks the calling (controller) thread until predicate holds for the trace; false on timeout.
    bool waitFor(const std::function<bool(const QVector<TraceEntry> &)> &predicate, int timeoutMs = 10000) const;

    /// Position of the first matching entry, -1 when there is none.
    static int indexOf(const QVector<TraceEntry> &entries, int project, Event event);
    static int count(const QVector<TraceEntry> &entries, Event event);
    static std::set<int> projectsWith(const QVector<TraceEntry> &entries, Event event);
    /// Largest number of projects between their ExecuteStart and ExecuteEnd at the same time.
    static int peakConcurrency(const QVector<TraceEntry> &entries);
    /// Whether the main-thread parts never overlapped.
    static bool mainPartsSerial(const QVector<TraceEntry> &entries);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QVector<TraceEntry> m_entries;
};

/// A one-shot latch that a project's worker part waits on until the controller opens it.
class Gate
{
public:
    void open();
    /// Waits at most timeoutMs (the watchdog ends a test that hangs longer); true when opened.
    bool wait(int timeoutMs = 60000);

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

enum class Failure { None, InExecute, InMain, InAfter };
enum class FailureKind { Framework, Standard };

/// What a recording project does.
struct Script
{
    int id = 0;
    quint32 fileSize = 0;
    bool blockRun = true;
    bool gated = false;
    Failure failure = Failure::None;
    FailureKind failureKind = FailureKind::Framework;
    std::function<void()> workerWork; // extra work in execute, after the gate
    std::function<void()> mainWork;   // extra work in the main-thread part
};

/// The shared state of one test: the trace and one gate per project id.
class Bench
{
public:
    explicit Bench(int gates = 0);
    Trace trace;
    Gate &gate(int id);
    void openAll();

private:
    std::vector<std::unique_ptr<Gate>> m_gates;
};

class RecordingProject : public IPRXTransitionProject
{
public:
    RecordingProject(Bench &bench, Script script);
    ~RecordingProject() override;

    void execute() override;
    quint32 getFileSize() const override;
    void mainThreadExecute() override;
    void afterExecute() override;
    bool isBlockRunMainThread() const override;

private:
    void failIf(Failure where) const;

    Bench &m_bench;
    Script m_script;
};

/// Progress form that records every call as text: "start:T", "progress:T:P", "finish", "joint:on/off".
class RecordingProgressForm : public IPRXProgressForm, public IPRXJointProgressForm
{
public:
    void start(const QString &text) override;
    void setProgress(const QString &text, int percent) override;
    void finish() override;
    void setJointProgress(bool on) override;

    QStringList calls;
};

/// Ends the process with a message if the test is still running after the given time, so that a deadlock
/// fails instead of hanging (CTest's timeout is the second line of defence).
class Watchdog
{
public:
    explicit Watchdog(int seconds = 60);
    ~Watchdog();

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

/// Runs a script on its own thread while the main thread sits in the manager's event loop. A script step
/// that fails records a message and opens every gate, so that the manager can still finish.
class Controller
{
public:
    Controller(Bench &bench, std::function<void(Controller &)> script);
    ~Controller();

    /// Controller thread: waits for the predicate or fails the script.
    bool expect(const std::function<bool(const QVector<TraceEntry> &)> &predicate, const QString &what,
                int timeoutMs = 10000);
    void fail(const QString &message);
    /// Lets the main thread finish what it is doing (a block-run no-op), then waits a little, so that a
    /// start that should not happen has every chance to show in the trace.
    void settle();

    /// Main thread, after the run: joins the controller thread and answers its failures.
    QStringList finish();

    Bench &bench;

private:
    std::mutex m_mutex;
    QStringList m_failures;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

/// Sets the ideal thread count and the physical memory for one test and clears them afterwards.
class SystemOverride
{
public:
    SystemOverride(int idealThreadCount, quint64 totalMemory = 0, quint64 availableMemory = 0);
    ~SystemOverride();
};

QString eventName(Event event);
QString describe(const QVector<TraceEntry> &entries);

} // namespace harness
