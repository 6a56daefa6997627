#include "PRXTransitionThreadManager.h"
#include "PRXTransitionThreadPoolManager.h"
#include "TKWGlobalConsts.h"
#include "TransitionTestHarness.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace harness;

namespace {

const int c_nRounds = 20;
const int c_nProjects = 64;
const int c_nIdeal = 8;

// Shared model stand-in: changed only under the process-wide mutex, by main-thread parts and by one
// worker part (the bill editor's read of the bid model happens on its worker thread).
struct SharedModel
{
    int updates = 0;
};

Script stressScript(int id, SharedModel &model, QRandomGenerator &random, bool editorLike)
{
    Script script;
    script.id = id;
    // Mostly small files, now and then one whose estimate takes a third of the memory.
    script.fileSize = random.bounded(8) == 0 ? 2000000 : quint32(random.bounded(200000));
    const int workerMicros = int(random.bounded(400));
    const int mainMicros = int(random.bounded(100));
    if (editorLike) {
        script.workerWork = [&model, workerMicros] {
            std::lock_guard<PRXMutex> lock(g_TKWConvertMutex);
            ++model.updates;
            QThread::usleep(ulong(workerMicros) + 1000);
        };
    } else {
        script.workerWork = [workerMicros] { QThread::usleep(ulong(workerMicros)); };
    }
    script.mainWork = [&model, mainMicros] {
        std::lock_guard<PRXMutex> lock(g_TKWConvertMutex);
        ++model.updates;
        QThread::usleep(ulong(mainMicros));
    };
    return script;
}

} // namespace

class tst_ConversionStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conversions_data();
    void conversions();
};

void tst_ConversionStress::conversions_data()
{
    QTest::addColumn<bool>("pool");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("thread manager") << false << 1u;
    QTest::newRow("thread pool") << true << 101u;
}

// 64 conversions plus one editor-like conversion, again and again: every one runs its parts once, the
// main-thread parts never overlap, at most 8 run at once, and nothing hangs or is left behind.
void tst_ConversionStress::conversions()
{
    QFETCH(bool, pool);
    QFETCH(quint32, seed);
    Watchdog watchdog(240);
    // 12 GB of which a tenth is in use; a 2000000-byte file is estimated at about 4 GB.
    SystemOverride system(c_nIdeal, 12000000000ull, 10800000000ull);
    for (int round = 0; round < c_nRounds; ++round) {
        QRandomGenerator random(quint32(round) + seed);
        SharedModel model;
        Bench bench;
        if (pool) {
            PRXTransitionThreadPoolManager manager(nullptr, QStringLiteral("stress"));
            for (int id = 1; id <= c_nProjects + 1; ++id)
                manager.addRunnable(new RecordingProject(bench, stressScript(id, model, random, id == 1)));
            manager.startThreadList();
            QVERIFY(manager.waitForDone());
        } else {
            PRXTransitionThreadManager manager(nullptr, QStringLiteral("stress"));
            for (int id = 1; id <= c_nProjects + 1; ++id)
                manager.addThread(new RecordingProject(bench, stressScript(id, model, random, id == 1)));
            manager.startThreadList();
        }
        const QVector<TraceEntry> trace = bench.trace.entries();
        QCOMPARE(Trace::count(trace, Event::After), c_nProjects + 1);
        QCOMPARE(Trace::count(trace, Event::Destroyed), c_nProjects + 1);
        QVERIFY(Trace::mainPartsSerial(trace));
        QVERIFY(Trace::peakConcurrency(trace) <= c_nIdeal);
        std::lock_guard<PRXMutex> lock(g_TKWConvertMutex);
        QCOMPARE(model.updates, c_nProjects + 2);
    }
}

QTEST_GUILESS_MAIN(tst_ConversionStress)
#include "tst_conversionstress.moc"
