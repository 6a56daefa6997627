/*
 * Runs the conversion thread manager on scripted projects and checks start order, thread and
 * memory limits, main-thread parts, progress calls, failures and deletion. A typical test sets the
 * system figures, queues projects that report to a bench's trace, and calls startThreadList on the
 * main thread, which returns once the run is over. Where the moment of a start matters, the
 * projects are gated and a controller on a second thread waits on the trace and opens the gates
 * meanwhile. The trace is then read for which events happened, in what order and on which thread.
 * Bench and progress form must outlive the manager, because projects and manager refer to them.
 */
#include "PRXException.h"
#include "PRXTransitionThread.h"
#include "PRXTransitionThreadManager.h"
#include "TransitionTestHarness.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <stdexcept>

using namespace harness;

namespace {

// The manager appends the count to this title in its progress texts, for example "(1/4)" after the
// first of four conversions.
const QString c_sTitle = QStringLiteral("正在处理单位工程");

// "1,2|3" -> {{1, 2}, {3}}
QVector<QVector<int>> parseBatches(const QString &text)
{
    // The numbers are project ids, which start at 1. Empty parts are kept by split, so an empty
    // text would give one batch holding id 0 rather than no batch.
    QVector<QVector<int>> batches;
    const QStringList parts = text.split(QLatin1Char('|'));
    for (const QString &part : parts) {
        QVector<int> batch;
        const QStringList ids = part.split(QLatin1Char(','));
        for (const QString &id : ids)
            batch.append(id.toInt());
        batches.append(batch);
    }
    return batches;
}

// Compares sets of ids, so neither the order of the starts nor projects that have ended since make
// a difference.
bool startedExactly(const QVector<TraceEntry> &entries, const std::set<int> &expected)
{
    return Trace::projectsWith(entries, Event::ExecuteStart) == expected;
}

// Meant as a wait condition: extra starts also satisfy it, so the wait ends and the exact
// comparison that follows can name the surplus, instead of the wait running into its timeout.
bool startedAtLeast(const QVector<TraceEntry> &entries, const std::set<int> &expected)
{
    // std::includes needs both ranges sorted, which std::set guarantees.
    const std::set<int> started = Trace::projectsWith(entries, Event::ExecuteStart);
    return std::includes(started.begin(), started.end(), expected.begin(), expected.end());
}

// Formats ids for failure messages: 1 and 2 give "{1,2}", and an empty set gives "{}".
QString setText(const std::set<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return QStringLiteral("{%1}").arg(parts.join(QLatin1Char(',')));
}

} // namespace

// The class has no fields, so the tests share nothing through it; each builds the objects it needs
// as locals, and their order of declaration decides the order of destruction.
class tst_PRXTransitionThreadManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: it calls the one ending in _data to fill the table, then
    // the other once per row. Renaming one of a pair without the other would leave the test
    // without its rows.
    void startOrderAndCap_data();
    void startOrderAndCap();
    void memoryRule_data();
    void memoryRule();
    void mainThreadParts_data();
    void mainThreadParts();
    void progress_data();
    void progress();
    void failures_data();
    void failures();
    void firstFailureIsRethrown();
    void secondRunWaitsForItsThreads();
    void unstartedProjectsAreDeleted();
    void nullProjectIsRefused();
    void extecuteRunsOnTheCallingThread_data();
    void extecuteRunsOnTheCallingThread();
    void fileSizeSaturates_data();
    void fileSizeSaturates();
};

// Crosses three thread counts with four project counts. The expected cap is the smaller of the
// two, so 4 threads with 3 projects give 3, and no projects give 0.
void tst_PRXTransitionThreadManager::startOrderAndCap_data()
{
    QTest::addColumn<int>("ideal");
    QTest::addColumn<int>("projects");
    QTest::addColumn<int>("cap");
    for (int ideal : {1, 2, 4}) {
        for (int projects : {0, 1, 3, 8}) {
            QTest::addRow("ideal %d, %d projects", ideal, projects) << ideal << projects << std::min(ideal, projects);
        }
    }
    // Written out by hand because the formula above would give min(-1, 3) = -1, while the expected
    // cap is 1.
    QTest::newRow("unknown ideal count (-1) runs one at a time") << -1 << 3 << 1;
}

// Each conversion blocks until the controller releases it, in the order started: at every step exactly
// min(cap, left) run, so the third of three with an ideal count of 2 starts as soon as the first ends.
void tst_PRXTransitionThreadManager::startOrderAndCap()
{
    QFETCH(int, ideal);
    QFETCH(int, projects);
    QFETCH(int, cap);
    // Declared first and so destroyed last, which keeps the time limit in force while the manager
    // and the controller are being destroyed.
    Watchdog watchdog;
    SystemOverride system(ideal);
    // Must be declared before the manager: the projects keep a reference to the bench and still
    // record their destruction in it when the manager deletes them.
    Bench bench(projects);
    RecordingProgressForm form;
    PRXTransitionThreadManager manager(&form, c_sTitle);
    QSignalSpy ends(&manager, &PRXTransitionThreadManager::threadExecEnd);
    for (int id = 1; id <= projects; ++id) {
        Script script;
        script.id = id;
        script.gated = true;
        manager.addThread(new RecordingProject(bench, script));
    }

    // Starting in the order added means that the started conversions are always the first ones added.
    Controller controller(bench, [projects, cap](Controller &c) {
        // With a cap of 2 and 3 projects, expected is 0 + 2 = 2, then 1 + 2 = 3, then 2 + 1 = 3.
        // The trace keeps the starts of ended projects, so the released ones count as well. With
        // no projects the loop is skipped.
        for (int released = 0; released < projects; ++released) {
            const int expected = released + std::min(cap, projects - released);
            std::set<int> firstOnes;
            for (int id = 1; id <= expected; ++id)
                firstOnes.insert(id);
            // The predicate may hold firstOnes by reference because expect blocks until the wait
            // is over. When it fails, the harness opens all gates, so returning here does not
            // leave the main thread stuck in startThreadList.
            if (!c.expect([&firstOnes](const QVector<TraceEntry> &e) { return startedAtLeast(e, firstOnes); },
                          QStringLiteral("%1 started").arg(setText(firstOnes))))
                return;
            // The wait above proves that enough projects have started; this pause gives one too
            // many the time to appear before the exact comparison.
            c.settle();
            const std::set<int> started = Trace::projectsWith(c.bench.trace.entries(), Event::ExecuteStart);
            if (started != firstOnes) {
                c.fail(QStringLiteral("started %1, expected %2").arg(setText(started), setText(firstOnes)));
                return;
            }
            // The project released here is sure to be running: expected is at least released + 1,
            // so its start has just been seen.
            c.bench.gate(released + 1).open();
        }
    });
    // Blocks the main thread until the gated projects are through, so the controller has to exist
    // before this call.
    manager.startThreadList();
    const QStringList failures = controller.finish();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    const QVector<TraceEntry> trace = bench.trace.entries();
    // Equality tests both directions: a higher peak would break the limit, a lower one would mean
    // that threads were left unused.
    QCOMPARE(Trace::peakConcurrency(trace), cap);
    QCOMPARE(Trace::count(trace, Event::Destroyed), projects);
    // The signal has to come at least once in a run, and exactly once when there is nothing to
    // run.
    QVERIFY(ends.count() >= 1);
    if (projects == 0)
        QCOMPARE(ends.count(), 1);
}

// Each row gives the memory figures, one file size per project and the expected batches. A batch
// lists the projects that start once the previous batch has been released, so "1,2|3" means that 3
// has to wait for 1 or 2 to end.
void tst_PRXTransitionThreadManager::memoryRule_data()
{
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<QVector<quint32>>("sizes");
    QTest::addColumn<QString>("batches");

    // 150000 of 1000000 bytes are available, so 850000 are in use. The sizes are 0, which shows
    // that the memory already in use is enough to limit the run to one conversion.
    QTest::newRow("85 percent in use: one at a time")
        << quint64(1000000) << quint64(150000) << QVector<quint32>{0, 0, 0} << QStringLiteral("1|2|3");
    // 1024000 bytes are estimated at 35840000 bytes, 40 percent of the total each.
    QTest::newRow("estimates that fit two of three")
        << quint64(89600000) << quint64(89600000) << QVector<quint32>{1024000, 1024000, 1024000}
        << QStringLiteral("1,2|3");
    // The second file alone exceeds the limit: it runs alone, and the small ones behind it wait for it.
    QTest::newRow("a large file at the head blocks the smaller ones behind it")
        << quint64(100000000) << quint64(100000000) << QVector<quint32>{1000, 3000000, 1000, 1000}
        << QStringLiteral("1|2|3,4");
    // One byte below the size in the next row: all four start together here, whereas there the
    // files of 102400 bytes run two at a time.
    QTest::newRow("files under 102400 bytes count 0")
        << quint64(1000000) << quint64(1000000) << QVector<quint32>{102399, 102399, 102399, 102399}
        << QStringLiteral("1,2,3,4");
    QTest::newRow("a file of 102400 bytes counts")
        << quint64(1000000) << quint64(1000000) << QVector<quint32>{102400, 102400, 102400, 102400}
        << QStringLiteral("1,2|3,4");
    // An estimate that can never fit must not block the run for good: the first file starts
    // because nothing else is running, and the second waits for it although its own size is 0.
    QTest::newRow("a size saturated at 32 bits runs alone")
        << quint64(1) << quint64(1) << QVector<quint32>{std::numeric_limits<quint32>::max(), 0}
        << QStringLiteral("1|2");
}

// The controller releases one batch at a time and checks that exactly the expected conversions run.
void tst_PRXTransitionThreadManager::memoryRule()
{
    QFETCH(quint64, total);
    QFETCH(quint64, available);
    QFETCH(QVector<quint32>, sizes);
    QFETCH(QString, batches);
    Watchdog watchdog;
    // Four threads are at least as many as the files in any row, so the thread cap never decides
    // and a project that waits does so because of memory.
    SystemOverride system(4, total, available);
    Bench bench(sizes.size());
    PRXTransitionThreadManager manager(nullptr, c_sTitle);
    for (int i = 0; i < sizes.size(); ++i) {
        Script script;
        // Ids start at 1 to match the batch texts and the gates.
        script.id = i + 1;
        script.fileSize = sizes.at(i);
        script.gated = true;
        manager.addThread(new RecordingProject(bench, script));
    }

    const QVector<QVector<int>> steps = parseBatches(batches);
    Controller controller(bench, [steps](Controller &c) {
        // Lives outside the loop because the trace is cumulative: for "1,2|3" the expected set is
        // {1,2} in the first step and {1,2,3} in the second.
        std::set<int> expected;
        for (const QVector<int> &batch : steps) {
            expected.insert(batch.begin(), batch.end());
            if (!c.expect([&expected](const QVector<TraceEntry> &e) { return startedAtLeast(e, expected); },
                          QStringLiteral("%1 started").arg(setText(expected))))
                return;
            // Without this pause, a project that starts against the memory rule just after the
            // expected ones could go unnoticed.
            c.settle();
            const std::set<int> started = Trace::projectsWith(c.bench.trace.entries(), Event::ExecuteStart);
            if (!startedExactly(c.bench.trace.entries(), expected)) {
                c.fail(QStringLiteral("started %1, expected %2").arg(setText(started), setText(expected)));
                return;
            }
            // The whole batch is released before the next wait. Which of its projects ends first
            // does not matter, since the next step compares the accumulated set of starts.
            for (int id : batch)
                c.bench.gate(id).open();
        }
    });
    manager.startThreadList();
    const QStringList failures = controller.finish();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(Trace::count(bench.trace.entries(), Event::Destroyed), sizes.size());
}

// The flag at index i belongs to project i + 1, and the length of the vector sets the number of
// projects.
void tst_PRXTransitionThreadManager::mainThreadParts_data()
{
    QTest::addColumn<QVector<bool>>("blockRun");
    QTest::newRow("block-run by the workers") << QVector<bool>{true, true, true, true, true, true};
    QTest::newRow("run by the manager") << QVector<bool>{false, false, false, false, false, false};
    QTest::newRow("mixed") << QVector<bool>{true, false, true, false, true, false};
}

// Covers both ways of running the main-thread part: with the flag set the worker has it run and
// waits for it, otherwise the manager runs it. In both cases it must happen on the main thread,
// one project at a time, after the project's worker part.
void tst_PRXTransitionThreadManager::mainThreadParts()
{
    QFETCH(QVector<bool>, blockRun);
    Watchdog watchdog;
    SystemOverride system(3);
    // No gates are needed because the projects are not gated.
    Bench bench;
    PRXTransitionThreadManager manager(nullptr, c_sTitle);
    for (int i = 0; i < blockRun.size(); ++i) {
        Script script;
        script.id = i + 1;
        script.blockRun = blockRun.at(i);
        // The main-thread parts take longer than the worker parts, 2000 against 500 microseconds,
        // so with three threads several projects become ready for the main thread together and an
        // overlap would show in the trace.
        script.workerWork = [] { QThread::usleep(500); };
        script.mainWork = [] { QThread::usleep(2000); };
        manager.addThread(new RecordingProject(bench, script));
    }
    manager.startThreadList();

    const QVector<TraceEntry> trace = bench.trace.entries();
    for (const TraceEntry &entry : trace) {
        // Destroyed belongs to neither group, so the thread on which a project is deleted is left
        // open.
        const bool mainPart = entry.event == Event::MainStart || entry.event == Event::MainEnd;
        const bool workerPart = entry.event == Event::ExecuteStart || entry.event == Event::ExecuteEnd
            || entry.event == Event::After;
        if (mainPart)
            QVERIFY2(entry.onMainThread, qPrintable(describe(trace)));
        if (workerPart)
            QVERIFY2(!entry.onMainThread, qPrintable(describe(trace)));
    }
    QVERIFY2(Trace::mainPartsSerial(trace), qPrintable(describe(trace)));
    for (int i = 0; i < blockRun.size(); ++i) {
        const int id = i + 1;
        const int executed = Trace::indexOf(trace, id, Event::ExecuteEnd);
        const int mainStart = Trace::indexOf(trace, id, Event::MainStart);
        const int mainEnd = Trace::indexOf(trace, id, Event::MainEnd);
        const int after = Trace::indexOf(trace, id, Event::After);
        const int destroyed = Trace::indexOf(trace, id, Event::Destroyed);
        // Needed in addition to the chain below: a missing entry has position -1, which would pass
        // as smaller than mainStart.
        QVERIFY(executed >= 0);
        QVERIFY(executed < mainStart && mainStart < mainEnd && mainEnd < destroyed);
        // The after part is expected just for projects whose main-thread part is block-run by the
        // worker; for the others it must be absent, hence -1.
        if (blockRun.at(i))
            QVERIFY(mainEnd < after && after < destroyed);
        else
            QCOMPARE(after, -1);
    }
}

// Lists the complete sequence of form calls. Progress moves from 30 to 90 percent in equal steps,
// 30 + 60 * done / total: the second of three conversions gives 30 + 40 = 70.
void tst_PRXTransitionThreadManager::progress_data()
{
    QTest::addColumn<int>("projects");
    QTest::addColumn<bool>("withForm");
    QTest::addColumn<QStringList>("calls");
    const QString p = QStringLiteral("progress:") + c_sTitle;
    QTest::newRow("four conversions")
        << 4 << true
        << QStringList{QStringLiteral("joint:off"), p + QStringLiteral("(1/4):45"), p + QStringLiteral("(2/4):60"),
                       p + QStringLiteral("(3/4):75"), p + QStringLiteral("(4/4):90"), QStringLiteral("joint:on")};
    QTest::newRow("three conversions")
        << 3 << true
        << QStringList{QStringLiteral("joint:off"), p + QStringLiteral("(1/3):50"), p + QStringLiteral("(2/3):70"),
                       p + QStringLiteral("(3/3):90"), QStringLiteral("joint:on")};
    QTest::newRow("one conversion") << 1 << true
                                    << QStringList{QStringLiteral("joint:off"), p + QStringLiteral("(1/1):90"),
                                                   QStringLiteral("joint:on")};
    // Joint progress is switched off and on again even when nothing runs, with no progress text in
    // between.
    QTest::newRow("no conversion") << 0 << true << QStringList{QStringLiteral("joint:off"), QStringLiteral("joint:on")};
    // The form object still exists in this row but is not handed over, so its list must stay
    // empty, and the run has to manage with a null form.
    QTest::newRow("no progress form") << 3 << false << QStringList();
}

void tst_PRXTransitionThreadManager::progress()
{
    QFETCH(int, projects);
    QFETCH(bool, withForm);
    QFETCH(QStringList, calls);
    Watchdog watchdog;
    // Two threads may end the projects in any order. The texts hold the number of ended projects
    // and not their ids, so the expected list is the same for each order.
    SystemOverride system(2);
    Bench bench;
    RecordingProgressForm form;
    PRXTransitionThreadManager manager(withForm ? &form : nullptr, c_sTitle);
    for (int id = 1; id <= projects; ++id) {
        Script script;
        script.id = id;
        manager.addThread(new RecordingProject(bench, script));
    }
    manager.startThreadList();
    QCOMPARE(form.calls, calls);
    QCOMPARE(Trace::count(bench.trace.entries(), Event::Destroyed), projects);
}

// The enums are stored as int, a type that test data columns accept without registration, and are
// cast back in the test.
void tst_PRXTransitionThreadManager::failures_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("blockRun");
    QTest::newRow("worker part throws a framework exception")
        << int(Failure::InExecute) << int(FailureKind::Framework) << true;
    QTest::newRow("worker part throws a standard exception")
        << int(Failure::InExecute) << int(FailureKind::Standard) << true;
    QTest::newRow("block-run main-thread part throws")
        << int(Failure::InMain) << int(FailureKind::Framework) << true;
    QTest::newRow("main-thread part run by the manager throws")
        << int(Failure::InMain) << int(FailureKind::Standard) << false;
    // Needs blockRun set, because the after part does not run for projects whose main-thread part
    // is run by the manager.
    QTest::newRow("after part throws") << int(Failure::InAfter) << int(FailureKind::Framework) << true;
}

// A failing conversion does not end the process: the other conversions finish, everything is deleted,
// joint progress comes back on, and the failure reaches the caller as the exception that was thrown.
void tst_PRXTransitionThreadManager::failures()
{
    QFETCH(int, failure);
    QFETCH(int, kind);
    QFETCH(bool, blockRun);
    // The failing project sits in the middle, so with two threads there are projects that start
    // before the failure and projects that still have to start after it.
    const int projects = 5;
    const int failing = 3;
    Watchdog watchdog;
    SystemOverride system(2);
    Bench bench;
    RecordingProgressForm form;
    PRXTransitionThreadManager manager(&form, c_sTitle);
    for (int id = 1; id <= projects; ++id) {
        Script script;
        script.id = id;
        script.blockRun = blockRun;
        if (id == failing) {
            script.failure = Failure(failure);
            script.failureKind = FailureKind(kind);
        }
        manager.addThread(new RecordingProject(bench, script));
    }

    QString message;
    int code = 0;
    // QFAIL is reached when startThreadList returns normally, so a swallowed failure fails the
    // test.
    try {
        manager.startThreadList();
        QFAIL("the failure was not reported");
    } catch (const PRXException &e) {
        // The handler that was entered must match the kind that was thrown, so a standard
        // exception wrapped in a PRXException would be noticed.
        QCOMPARE(FailureKind(kind), FailureKind::Framework);
        message = e.getMessage();
        code = e.getCode();
    } catch (const std::runtime_error &e) {
        QCOMPARE(FailureKind(kind), FailureKind::Standard);
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, QStringLiteral("project 3 failed"));
    // The code is read from the framework exception alone; for the standard kind it keeps its
    // initial 0 and is not compared.
    if (FailureKind(kind) == FailureKind::Framework)
        QCOMPARE(code, 1003);

    const QVector<TraceEntry> trace = bench.trace.entries();
    // The failing project must be deleted like the others, but the expectations on completed parts
    // apply to the other four.
    for (int id = 1; id <= projects; ++id) {
        QVERIFY2(Trace::indexOf(trace, id, Event::Destroyed) >= 0, qPrintable(describe(trace)));
        if (id == failing)
            continue;
        QVERIFY(Trace::indexOf(trace, id, Event::MainEnd) >= 0);
        QCOMPARE(Trace::indexOf(trace, id, Event::After) >= 0, blockRun);
    }
    // A failure ends the project's own sequence: one in the worker part prevents the main-thread
    // part, and one in either of them prevents the after part.
    if (Failure(failure) == Failure::InExecute)
        QCOMPARE(Trace::indexOf(trace, failing, Event::MainStart), -1);
    if (Failure(failure) != Failure::InAfter)
        QCOMPARE(Trace::indexOf(trace, failing, Event::After), -1);
    QCOMPARE(form.calls.first(), QStringLiteral("joint:off"));
    QCOMPARE(form.calls.last(), QStringLiteral("joint:on"));
    // The failed conversion counts as ended too, so progress still reaches (5/5) before joint
    // progress is switched back on as the last call.
    QCOMPARE(form.calls.at(form.calls.size() - 2), QStringLiteral("progress:") + c_sTitle + QStringLiteral("(5/5):90"));
}

// Projects 2 and 4 both fail. The single thread makes them run in the order added, so it is
// certain that 2 fails first and that its exception is the one expected here.
void tst_PRXTransitionThreadManager::firstFailureIsRethrown()
{
    Watchdog watchdog;
    SystemOverride system(1);
    Bench bench;
    PRXTransitionThreadManager manager(nullptr, c_sTitle);
    for (int id = 1; id <= 4; ++id) {
        Script script;
        script.id = id;
        if (id % 2 == 0)
            script.failure = Failure::InExecute;
        manager.addThread(new RecordingProject(bench, script));
    }
    try {
        manager.startThreadList();
        QFAIL("the failure was not reported");
    } catch (const PRXException &e) {
        QCOMPARE(e.getMessage(), QStringLiteral("project 2 failed"));
    }
    // The two are projects 1 and 3, which shows that the run went on to 3 after 2 had failed.
    QCOMPARE(Trace::count(bench.trace.entries(), Event::After), 2);
}

// The trace keeps growing over both runs, so the count must be 1 after the first and 2 after the
// second. The 5 ms of work would leave it one short if startThreadList returned before its thread
// had ended.
void tst_PRXTransitionThreadManager::secondRunWaitsForItsThreads()
{
    Watchdog watchdog;
    SystemOverride system(2);
    Bench bench;
    PRXTransitionThreadManager manager(nullptr, c_sTitle);
    for (int run = 1; run <= 2; ++run) {
        Script script;
        script.id = run;
        script.workerWork = [] { QThread::msleep(5); };
        manager.addThread(new RecordingProject(bench, script));
        manager.startThreadList();
        QCOMPARE(Trace::count(bench.trace.entries(), Event::Destroyed), run);
    }
}

// The inner scope destroys the manager before the trace is read, while the bench outside it is
// still there to record the deletions.
void tst_PRXTransitionThreadManager::unstartedProjectsAreDeleted()
{
    Bench bench;
    {
        PRXTransitionThreadManager manager(nullptr, c_sTitle);
        for (int id = 1; id <= 3; ++id) {
            Script script;
            script.id = id;
            manager.addThread(new RecordingProject(bench, script));
        }
    }
    const QVector<TraceEntry> trace = bench.trace.entries();
    QCOMPARE(Trace::count(trace, Event::Destroyed), 3);
    QCOMPARE(Trace::count(trace, Event::ExecuteStart), 0);
}

void tst_PRXTransitionThreadManager::nullProjectIsRefused()
{
    PRXTransitionThreadManager manager(nullptr, c_sTitle);
    QVERIFY_EXCEPTION_THROWN(manager.addThread(nullptr), PRXException);
    // The refused call must leave nothing queued: this run has no projects and has to return
    // normally.
    manager.startThreadList();
}

void tst_PRXTransitionThreadManager::extecuteRunsOnTheCallingThread_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("succeeds") << false;
    QTest::newRow("fails") << true;
}

// Without the thread, extecute does the worker's whole job on the caller's thread and lets failures pass.
void tst_PRXTransitionThreadManager::extecuteRunsOnTheCallingThread()
{
    QFETCH(bool, fails);
    Bench bench;
    Script script;
    script.id = 1;
    // Failing in the main-thread part means that the worker part has already completed when the
    // exception leaves extecute.
    script.failure = fails ? Failure::InMain : Failure::None;
    {
        // The thread object takes over the project, so leaving this scope must delete it; that is
        // why the trace is read afterwards.
        PRXTransitionThread thread(new RecordingProject(bench, script), nullptr);
        if (fails)
            QVERIFY_EXCEPTION_THROWN(thread.extecute(), PRXException);
        else
            thread.extecute();
        // Calling extecute directly does not count as starting the thread, whether it succeeded or
        // threw.
        QVERIFY(thread.isNotStarRun());
    }
    const QVector<TraceEntry> trace = bench.trace.entries();
    QVERIFY(Trace::mainPartsSerial(trace));
    // Position 2 follows from ExecuteStart at 0 and ExecuteEnd at 1. It holds for the failing row
    // as well, since the start of the main-thread part is recorded before the failure.
    QCOMPARE(Trace::indexOf(trace, 1, Event::MainStart), 2);
    QCOMPARE(Trace::indexOf(trace, 1, Event::After) >= 0, !fails);
    QCOMPARE(Trace::count(trace, Event::Destroyed), 1);
    // The test itself runs on the main thread, so the worker part, the after part and the deletion
    // must be recorded there too.
    for (const TraceEntry &entry : trace)
        QVERIFY(entry.onMainThread);
}

// Negative sizes become 0 and sizes above 4294967295 become that maximum. A plain conversion to 32
// bits would turn 4 GiB into 0 and make a huge file look empty to the memory rule.
void tst_PRXTransitionThreadManager::fileSizeSaturates_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<quint32>("expected");
    const quint32 largest = std::numeric_limits<quint32>::max();
    QTest::newRow("unreadable file") << qint64(-1) << quint32(0);
    QTest::newRow("empty file") << qint64(0) << quint32(0);
    QTest::newRow("small file") << qint64(102400) << quint32(102400);
    QTest::newRow("largest 32-bit size") << qint64(largest) << largest;
    // The shift is done on a qint64, because shifting a 32-bit int by 32 is undefined.
    QTest::newRow("4 GiB") << (qint64(1) << 32) << largest;
    QTest::newRow("4 GiB and 100 bytes, which would wrap to 100") << (qint64(1) << 32) + 100 << largest;
}

void tst_PRXTransitionThreadManager::fileSizeSaturates()
{
    QFETCH(qint64, bytes);
    QFETCH(quint32, expected);
    QCOMPARE(IPRXTransitionProject::fileSizeOf(bytes), expected);
}

// Creates a QCoreApplication, which provides the event loop without a GUI. The class with Q_OBJECT
// is defined in this source file, so the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(tst_PRXTransitionThreadManager)
#include "tst_prxtransitionthreadmanager.moc"
