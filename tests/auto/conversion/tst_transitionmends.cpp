// The transition machinery with projects of a new-project conversion's kind: one that cannot tell its
// size, and a progress form that runs the event loop while it reports.

#include "IPRXProgressForm.h"
#include "IPRXTransitionProject.h"
#include "PRXException.h"
#include "PRXTransitionThreadManager.h"
#include "PRXTransitionThreadPoolManager.h"
#include "TransitionTestHarness.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// A short conversion; with throwingSize its getFileSize throws, as the copy classes' would were the
// size read late from a file that went away.
class SmallProject : public IPRXTransitionProject
{
public:
    // The project keeps a reference to the counter, so the counter must outlive the manager or
    // pool that the project is given to.
    SmallProject(std::atomic<int> &executed, bool throwingSize) : m_executed(executed), m_throwingSize(throwingSize) {}
    void execute() override
    {
        // At least 200 microseconds of work, so that with several threads the projects can
        // overlap.
        QThread::usleep(200);
        // Projects on different threads raise the one counter, hence the atomic.
        ++m_executed;
    }
    quint32 getFileSize() const override
    {
        // The code 7 lets the test tell this very exception from one that the manager might raise
        // itself.
        if (m_throwingSize)
            throw PRXException(QStringLiteral("the size of the file cannot be read"), 7);
        return 1000;
    }
    void mainThreadExecute() override {}
    void afterExecute() override {}
    bool isBlockRunMainThread() const override { return true; }

private:
    std::atomic<int> &m_executed;
    bool m_throwingSize;
};

// Records each report and how deeply the reports nest; with pumping it runs the event loop inside its
// own call, as a host's progress dialog repaints.
class PumpingForm : public IPRXProgressForm
{
public:
    explicit PumpingForm(bool pumping) : m_pumping(pumping) {}
    void start(const QString &) override {}
    void finish() override {}
    void setProgress(const QString &text, int percent) override
    {
        ++m_depth;
        // With pumping, a report delivered by processEvents would enter here before the outer call
        // has lowered the depth, and maxDepth would become 2.
        maxDepth = std::max(maxDepth, m_depth);
        reports.append(QStringLiteral("%1@%2").arg(text, QString::number(percent)));
        if (m_pumping) {
            // The pause is longer than a SmallProject's sleep, so more projects can finish while
            // this report is still open.
            QThread::usleep(300);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        --m_depth;
    }
    QStringList reports;
    int maxDepth = 0;

private:
    bool m_pumping;
    int m_depth = 0;
};

} // namespace

class tst_TransitionMends : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managerEndsRunWhenSizeQueryThrows_data();
    void managerEndsRunWhenSizeQueryThrows();
    void poolSurvivesSizeQueryThrowing();
    void progressFormNotReentered();
};

void tst_TransitionMends::managerEndsRunWhenSizeQueryThrows_data()
{
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("threads");
    QTest::newRow("first of four, one thread") << 0 << 1;
    QTest::newRow("first of four, two threads") << 0 << 2;
    QTest::newRow("third of four, two threads") << 2 << 2;
    QTest::newRow("last of four, four threads") << 3 << 4;
}

// One project of four throws from its size query. The other three must still execute, and the
// exception must reach the caller of startThreadList once the run has ended.
void tst_TransitionMends::managerEndsRunWhenSizeQueryThrows()
{
    QFETCH(int, failing);
    QFETCH(int, threads);
    harness::Watchdog watchdog(60);
    harness::SystemOverride system(threads);
    std::atomic<int> executed{0};
    PumpingForm form(false);
    {
        // The inner scope destroys the manager before the counter and the reports are read.
        PRXTransitionThreadManager manager(&form, QStringLiteral("units"));
        for (int i = 0; i < 4; ++i)
            manager.addThread(new SmallProject(executed, i == failing));
        try {
            manager.startThreadList();
            QFAIL("the failed size query was reported as success");
        } catch (const PRXException &e) {
            QCOMPARE(e.getCode(), 7);
        }
    }
    QCOMPARE(executed.load(), 3);
    // The failed project counts as finished too, or the last report would stop at 3/4.
    QCOMPARE(form.reports.last(), QStringLiteral("units(4/4)@90"));
}

void tst_TransitionMends::poolSurvivesSizeQueryThrowing()
{
    harness::Watchdog watchdog(60);
    harness::SystemOverride system(2);
    std::atomic<int> executed{0};
    PRXTransitionThreadPoolManager pool(nullptr, QStringLiteral("pool"));
    for (int i = 0; i < 4; ++i)
        pool.addRunnable(new SmallProject(executed, i == 1));
    QVERIFY_EXCEPTION_THROWN(pool.startThreadList(), PRXException);
    QVERIFY(!pool.waitForDone());
    // Only an upper bound: project 1 cannot execute, but how many of the other three do so is left
    // open.
    QVERIFY(executed.load() <= 3);
}

// Sixty short projects on eight threads report to a form that pumps events. The manager must hold
// back a report that arrives during another one, yet still deliver the final count.
void tst_TransitionMends::progressFormNotReentered()
{
    harness::Watchdog watchdog(120);
    harness::SystemOverride system(8);
    std::atomic<int> executed{0};
    PumpingForm form(true);
    const int count = 60;
    {
        PRXTransitionThreadManager manager(&form, QStringLiteral("units"));
        for (int i = 0; i < count; ++i)
            manager.addThread(new SmallProject(executed, false));
        manager.startThreadList();
    }
    QCOMPARE(executed.load(), count);
    QCOMPARE(form.maxDepth, 1);
    // One arg call fills both places of %1, so 60 projects give units(60/60)@90.
    QCOMPARE(form.reports.last(), QStringLiteral("units(%1/%1)@90").arg(count));
}

QTEST_GUILESS_MAIN(tst_TransitionMends)
#include "tst_transitionmends.moc"
