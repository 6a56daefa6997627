#include "PRXBlockRunner.h"
#include "PRXException.h"
#include "PRXTransitionPoolThread.h"
#include "PRXTransitionThreadPoolManager.h"
#include "TransitionTestHarness.h"

#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace harness;

namespace {

const QString c_sTitle = QStringLiteral("正在转换");
// With 100000000 bytes of memory, a 3000000-byte file is estimated beyond the whole of it.
const quint64 c_nTotal = 100000000;
const quint32 c_nLargeFile = 3000000;

std::set<QThread *> workerThreads(const QVector<TraceEntry> &entries)
{
    std::set<QThread *> threads;
    for (const TraceEntry &entry : entries) {
        if (entry.event == Event::ExecuteStart)
            threads.insert(entry.thread);
    }
    return threads;
}

void addProjects(PRXTransitionThreadPoolManager &pool, Bench &bench, int first, int last, bool gated,
                 quint32 fileSize = 0, Failure failure = Failure::None, FailureKind kind = FailureKind::Framework)
{
    for (int id = first; id <= last; ++id) {
        Script script;
        script.id = id;
        script.gated = gated;
        script.fileSize = fileSize;
        script.failure = failure;
        script.failureKind = kind;
        pool.addRunnable(new RecordingProject(bench, script));
    }
}

} // namespace

class tst_PRXTransitionThreadPoolManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capAndReuse_data();
    void capAndReuse();
    void memory_data();
    void memory();
    void progress();
    void failures_data();
    void failures();
    void extraThreadRunsOneAndGoes();
    void destroyedWhileThreadsWaitAndRun();
    void waitForDoneAnswersAtOnce_data();
    void waitForDoneAnswersAtOnce();
};

void tst_PRXTransitionThreadPoolManager::capAndReuse_data()
{
    QTest::addColumn<int>("ideal");
    QTest::addColumn<int>("runnables");
    QTest::addColumn<int>("cap");
    QTest::newRow("one thread") << 1 << 5 << 1;
    QTest::newRow("two threads") << 2 << 5 << 2;
    QTest::newRow("four threads") << 4 << 5 << 4;
    QTest::newRow("fewer runnables than threads") << 4 << 1 << 1;
    QTest::newRow("unknown ideal count (-1)") << -1 << 3 << 1;
    QTest::newRow("nothing to run") << 3 << 0 << 0;
}

// At most cap runnables run at once, each ended one is followed by the next pending one on the same
// thread, and a second run reuses the idle threads of the first.
void tst_PRXTransitionThreadPoolManager::capAndReuse()
{
    QFETCH(int, ideal);
    QFETCH(int, runnables);
    QFETCH(int, cap);
    Watchdog watchdog;
    SystemOverride system(ideal);
    Bench bench(2 * runnables);
    PRXTransitionThreadPoolManager pool(nullptr, c_sTitle);
    addProjects(pool, bench, 1, runnables, true);

    Controller controller(bench, [runnables, cap](Controller &c) {
        for (int released = 0; released < runnables; ++released) {
            const int expected = released + std::min(cap, runnables - released);
            if (!c.expect([expected](const QVector<TraceEntry> &e) { return Trace::count(e, Event::ExecuteStart) == expected; },
                          QStringLiteral("%1 runnables started").arg(expected)))
                return;
            c.settle();
            const int started = Trace::count(c.bench.trace.entries(), Event::ExecuteStart);
            if (started != expected) {
                c.fail(QStringLiteral("%1 started where %2 may run").arg(QString::number(started), QString::number(expected)));
                return;
            }
            // The pool takes runnables in the order added.
            c.bench.gate(released + 1).open();
        }
    });
    pool.startThreadList();
    const QStringList failures = controller.finish();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY(pool.waitForDone());

    const QVector<TraceEntry> first = bench.trace.entries();
    QCOMPARE(Trace::peakConcurrency(first), cap);
    const std::set<QThread *> firstThreads = workerThreads(first);
    QCOMPARE(int(firstThreads.size()), cap);
    QCOMPARE(Trace::count(first, Event::Destroyed), runnables);

    // Second run on the same pool.
    addProjects(pool, bench, runnables + 1, 2 * runnables, false);
    pool.startThreadList();
    QVERIFY(pool.waitForDone());
    const QVector<TraceEntry> all = bench.trace.entries();
    const std::set<QThread *> allThreads = workerThreads(all);
    QCOMPARE(allThreads, firstThreads);
    QCOMPARE(pool.findChildren<PRXTransitionPoolThread *>().size(), cap);
    QCOMPARE(Trace::count(all, Event::Destroyed), 2 * runnables);
}

void tst_PRXTransitionThreadPoolManager::memory_data()
{
    QTest::addColumn<quint64>("available");
    QTest::addColumn<quint32>("fileSize");
    QTest::addColumn<int>("maxThreads");
    // Every thread would wait for another to end; one must run when no other does.
    QTest::newRow("every estimate alone exceeds the limit") << c_nTotal << c_nLargeFile << 4;
    QTest::newRow("85 percent in use: a pool of one") << c_nTotal / 10 << quint32(0) << 1;
}

void tst_PRXTransitionThreadPoolManager::memory()
{
    QFETCH(quint64, available);
    QFETCH(quint32, fileSize);
    QFETCH(int, maxThreads);
    Watchdog watchdog;
    SystemOverride system(4, c_nTotal, available);
    Bench bench;
    PRXTransitionThreadPoolManager pool(nullptr, c_sTitle);
    addProjects(pool, bench, 1, 6, false, fileSize);
    pool.startThreadList();
    QVERIFY(pool.waitForDone());
    const QVector<TraceEntry> trace = bench.trace.entries();
    QCOMPARE(Trace::count(trace, Event::After), 6);
    QCOMPARE(Trace::count(trace, Event::Destroyed), 6);
    QVERIFY(Trace::peakConcurrency(trace) <= maxThreads);
    QVERIFY(int(workerThreads(trace).size()) <= maxThreads);
}

void tst_PRXTransitionThreadPoolManager::progress()
{
    Watchdog watchdog;
    SystemOverride system(2);
    Bench bench;
    RecordingProgressForm form;
    PRXTransitionThreadPoolManager pool(&form, c_sTitle);
    addProjects(pool, bench, 1, 4, false);
    pool.startThreadList();
    const QString p = QStringLiteral("progress:") + c_sTitle;
    // The pool reports from 30 to 80 percent.
    const QStringList expected{QStringLiteral("joint:off"), p + QStringLiteral("(1/4):42"), p + QStringLiteral("(2/4):55"),
                               p + QStringLiteral("(3/4):67"), p + QStringLiteral("(4/4):80"), QStringLiteral("joint:on")};
    QCOMPARE(form.calls, expected);
}

void tst_PRXTransitionThreadPoolManager::failures_data()
{
    QTest::addColumn<int>("ideal");
    QTest::addColumn<quint32>("fileSize");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("maxExecuted");
    QTest::newRow("worker part throws; nothing further starts")
        << 1 << quint32(0) << int(Failure::InExecute) << int(FailureKind::Framework) << 1;
    QTest::newRow("main-thread part throws")
        << 1 << quint32(0) << int(Failure::InMain) << int(FailureKind::Standard) << 1;
    QTest::newRow("after part throws") << 1 << quint32(0) << int(Failure::InAfter) << int(FailureKind::Framework) << 1;
    // Two threads wait for memory while the third runs and throws: both must wake and end, and the first
    // failure must reach the caller. A failing runnable signals its end before its thread records the
    // failure, and that end wakes the next waiter: on a loaded machine the woken one may run and fail in
    // that gap too and wake the last, so any number of them may have run (seen under ASan in CI).
    QTest::newRow("threads waiting for memory end after a failure")
        << 3 << c_nLargeFile << int(Failure::InExecute) << int(FailureKind::Framework) << 3;
}

// Every runnable fails if it runs; the first failure stops the pool, reaches the caller, and everything
// is still deleted.
void tst_PRXTransitionThreadPoolManager::failures()
{
    QFETCH(int, ideal);
    QFETCH(quint32, fileSize);
    QFETCH(int, failure);
    QFETCH(int, kind);
    QFETCH(int, maxExecuted);
    Watchdog watchdog;
    SystemOverride system(ideal, c_nTotal, c_nTotal);
    Bench bench;
    RecordingProgressForm form;
    {
        PRXTransitionThreadPoolManager pool(&form, c_sTitle);
        addProjects(pool, bench, 1, 3, false, fileSize, Failure(failure), FailureKind(kind));
        bool reported = false;
        try {
            pool.startThreadList();
        } catch (const PRXException &e) {
            reported = FailureKind(kind) == FailureKind::Framework && e.getMessage().endsWith(QStringLiteral(" failed"));
        } catch (const std::runtime_error &) {
            reported = FailureKind(kind) == FailureKind::Standard;
        }
        QVERIFY(reported);
        QVERIFY(!pool.waitForDone());
        QCOMPARE(form.calls.first(), QStringLiteral("joint:off"));
        QCOMPARE(form.calls.last(), QStringLiteral("joint:on"));
        const int executed = Trace::count(bench.trace.entries(), Event::ExecuteStart);
        QVERIFY(executed >= 1 && executed <= maxExecuted);
    }
    QCOMPARE(Trace::count(bench.trace.entries(), Event::Destroyed), 3);
}

// A run started while the pool's threads are busy makes a thread beyond the pool size, which runs one
// runnable and is deleted.
void tst_PRXTransitionThreadPoolManager::extraThreadRunsOneAndGoes()
{
    Watchdog watchdog;
    SystemOverride system(2);
    Bench bench(3);
    PRXTransitionThreadPoolManager pool(nullptr, c_sTitle);
    addProjects(pool, bench, 1, 2, true);

    Controller controller(bench, [&pool](Controller &c) {
        if (!c.expect([](const QVector<TraceEntry> &e) { return Trace::count(e, Event::ExecuteStart) == 2; },
                      QStringLiteral("two runnables started")))
            return;
        Bench *shared = &c.bench;
        // A second run on the main thread, from its event loop, while the first one waits.
        PRXBlockRunner::start([&pool, shared] {
            QTimer::singleShot(0, &pool, [&pool, shared] {
                addProjects(pool, *shared, 3, 3, true);
                pool.startThreadList();
            });
        });
        // The extra thread is beyond the pool size, so it waits until a runnable has ended.
        c.settle();
        if (Trace::count(c.bench.trace.entries(), Event::ExecuteStart) != 2) {
            c.fail(QStringLiteral("the extra thread did not wait for a runnable to end"));
            return;
        }
        c.bench.gate(1).open();
        if (!c.expect([](const QVector<TraceEntry> &e) { return Trace::count(e, Event::ExecuteStart) == 3; },
                      QStringLiteral("the third runnable started")))
            return;
        c.bench.openAll();
    });
    pool.startThreadList();
    const QStringList failures = controller.finish();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY(pool.waitForDone());
    const QVector<TraceEntry> trace = bench.trace.entries();
    QCOMPARE(int(workerThreads(trace).size()), 3);
    QCOMPARE(pool.findChildren<PRXTransitionPoolThread *>().size(), 2);
    QCOMPARE(Trace::count(trace, Event::Destroyed), 3);
}

// The pool is destroyed while one thread waits for memory and another still runs: the waiting one ends
// without running, the running one gets its main-thread part, and nothing hangs.
void tst_PRXTransitionThreadPoolManager::destroyedWhileThreadsWaitAndRun()
{
    Watchdog watchdog;
    SystemOverride system(2, c_nTotal, c_nTotal);
    Bench bench(2);
    std::atomic<bool> destroying{false};
    RecordingProgressForm form;
    auto *pool = new PRXTransitionThreadPoolManager(&form, c_sTitle);
    addProjects(*pool, bench, 1, 2, true, c_nLargeFile);
    // Stopped before the start, startThreadList starts the threads and returns without waiting.
    pool->setAbNormal(0);
    pool->startThreadList();
    QCOMPARE(form.calls, (QStringList{QStringLiteral("joint:off"), QStringLiteral("joint:on")}));
    QVERIFY(bench.trace.waitFor([](const QVector<TraceEntry> &e) { return Trace::count(e, Event::ExecuteStart) == 1; }));
    QTest::qSleep(20); // the other thread settles into its wait

    Controller controller(bench, [&destroying](Controller &c) {
        while (!destroying)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.bench.openAll();
    });
    destroying = true;
    delete pool;
    QVERIFY(controller.finish().isEmpty());

    const QVector<TraceEntry> trace = bench.trace.entries();
    QCOMPARE(Trace::count(trace, Event::ExecuteStart), 1);
    QCOMPARE(Trace::count(trace, Event::After), 1);
    QCOMPARE(Trace::count(trace, Event::Destroyed), 2);
    for (const TraceEntry &entry : trace) {
        if (entry.event == Event::MainStart)
            QVERIFY(entry.onMainThread);
    }
}

void tst_PRXTransitionThreadPoolManager::waitForDoneAnswersAtOnce_data()
{
    QTest::addColumn<int>("runnables");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("answer");
    QTest::newRow("nothing added") << 0 << false << true;
    QTest::newRow("added, never started") << 2 << false << false;
    QTest::newRow("nothing added, stopped") << 0 << true << false;
}

void tst_PRXTransitionThreadPoolManager::waitForDoneAnswersAtOnce()
{
    QFETCH(int, runnables);
    QFETCH(bool, stopped);
    QFETCH(bool, answer);
    Watchdog watchdog;
    Bench bench;
    PRXTransitionThreadPoolManager pool(nullptr, c_sTitle);
    addProjects(pool, bench, 1, runnables, false);
    if (stopped)
        pool.setAbNormal(0);
    QCOMPARE(pool.waitForDone(), answer);
    QCOMPARE(Trace::count(bench.trace.entries(), Event::ExecuteStart), 0);
}

QTEST_GUILESS_MAIN(tst_PRXTransitionThreadPoolManager)
#include "tst_prxtransitionthreadpoolmanager.moc"
