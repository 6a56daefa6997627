#include "IPRXProgressForm.h"
#include "IPRXTransitionProject.h"
#include "PRXException.h"
#include "PRXTransitionThreadManager.h"
#include "TransitionTestHarness.h"

#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace harness;

namespace {

// What happened, in order, on every thread: "exec N", "main N", "after N", "saved N", "gone N",
// "progress D/A", "timeout N".
class Log
{
public:
    void add(const QString &entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.append(entry);
    }
    QStringList entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_entries;
};

// A latch that the after parts wait on: opened by a conversion's worker part.
class Latch
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    bool wait(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_opened.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// A block-run conversion whose after part (the save) waits for the latch, or sleeps, or fails.
class SavingProject : public IPRXTransitionProject
{
public:
    SavingProject(Log &log, int id, Latch *waitInAfter, Latch *openInExecute, int sleepInAfterMs = 0, bool failInAfter = false)
        : m_log(log), m_id(id), m_waitInAfter(waitInAfter), m_openInExecute(openInExecute),
          m_sleepInAfterMs(sleepInAfterMs), m_failInAfter(failInAfter)
    {
    }
    ~SavingProject() override { m_log.add(QStringLiteral("gone %1").arg(m_id)); }
    void execute() override
    {
        m_log.add(QStringLiteral("exec %1").arg(m_id));
        if (m_openInExecute)
            m_openInExecute->open();
    }
    quint32 getFileSize() const override { return 0; }
    void mainThreadExecute() override { m_log.add(QStringLiteral("main %1").arg(m_id)); }
    void afterExecute() override
    {
        m_log.add(QStringLiteral("after %1").arg(m_id));
        // a manager that kept the place of a saving conversion would never start the one that opens this
        if (m_waitInAfter && !m_waitInAfter->wait(10000))
            m_log.add(QStringLiteral("timeout %1").arg(m_id));
        if (m_sleepInAfterMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_sleepInAfterMs));
        if (m_failInAfter)
            throw PRXException(QStringLiteral("project %1 could not be saved").arg(m_id), -1);
        m_log.add(QStringLiteral("saved %1").arg(m_id));
    }
    bool isBlockRunMainThread() const override { return true; }

private:
    Log &m_log;
    int m_id;
    Latch *m_waitInAfter;
    Latch *m_openInExecute;
    int m_sleepInAfterMs;
    bool m_failInAfter;
};

class LoggingProgress : public IPRXProgressForm
{
public:
    explicit LoggingProgress(Log &log) : m_log(log) {}
    void start(const QString &) override {}
    void setProgress(const QString &text, int) override
    {
        m_log.add(QStringLiteral("progress ") + text.mid(text.indexOf(QLatin1Char('(')) + 1).chopped(1));
    }
    void finish() override {}

private:
    Log &m_log;
};

// The most conversions between their start and the end of their main-thread part at the same time (a
// place is given up after the main-thread part, before the after part).
int peakPlacesHeld(const QStringList &log)
{
    int held = 0;
    int peak = 0;
    for (const QString &entry : log) {
        if (entry.startsWith(QLatin1String("exec ")))
            peak = std::max(peak, ++held);
        else if (entry.startsWith(QLatin1String("main ")))
            --held;
    }
    return peak;
}

} // namespace

class tst_TransitionPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savingGivesThePlaceUp_data();
    void savingGivesThePlaceUp();
    void oneThreadBeyondTheIdealCount_data() { savingGivesThePlaceUp_data(); }
    void oneThreadBeyondTheIdealCount();
    void memoryFullWaitsForTheEnd();
    void failedSaveStillReported();
};

void tst_TransitionPlaces::savingGivesThePlaceUp_data()
{
    QTest::addColumn<int>("ideal");
    for (int ideal : {1, 2, 4})
        QTest::addRow("ideal %d", ideal) << ideal;
}

// The first c conversions save only once the last one has started, so the last one must start while they
// save; the places held stay within c, and a conversion counts as done (progress, deletion) only once saved.
void tst_TransitionPlaces::savingGivesThePlaceUp()
{
    QFETCH(int, ideal);
    Watchdog watchdog;
    SystemOverride system(ideal);
    Log log;
    Latch lastStarted;
    LoggingProgress progress(log);
    {
        PRXTransitionThreadManager manager(&progress, QStringLiteral("T"));
        for (int id = 1; id <= ideal; ++id)
            manager.addThread(new SavingProject(log, id, &lastStarted, nullptr));
        manager.addThread(new SavingProject(log, ideal + 1, nullptr, &lastStarted));
        manager.startThreadList();
    }
    const QStringList entries = log.entries();
    QVERIFY2(entries.filter(QStringLiteral("timeout")).isEmpty(), qPrintable(entries.join(QLatin1String(", "))));
    // never more than c before their saves
    QVERIFY(peakPlacesHeld(entries) <= ideal);
    const int all = ideal + 1;
    for (int id = 1; id <= all; ++id) {
        const int saved = entries.indexOf(QStringLiteral("saved %1").arg(id));
        QVERIFY(saved >= 0);
        QVERIFY(entries.indexOf(QStringLiteral("gone %1").arg(id)) > saved);
        if (id <= ideal)
            QVERIFY(entries.indexOf(QStringLiteral("exec %1").arg(all)) < saved);
    }
    // every figure once, in order, each after a save
    QStringList figures = entries.filter(QStringLiteral("progress "));
    QCOMPARE(figures.size(), all);
    for (int done = 1; done <= all; ++done) {
        QCOMPARE(figures.at(done - 1), QStringLiteral("progress %1/%2").arg(done).arg(all));
        QVERIFY(entries.indexOf(figures.at(done - 1)) > entries.indexOf(QRegularExpression(QStringLiteral("^saved "))));
    }
}

// At most one thread runs beyond the ideal count c: while the first c + 1 conversions save (c of them gave
// their places up), the next waits for one of their saves to end.
void tst_TransitionPlaces::oneThreadBeyondTheIdealCount()
{
    QFETCH(int, ideal);
    Watchdog watchdog;
    SystemOverride system(ideal);
    Log log;
    Latch saves;
    const int saving = ideal + 1;
    std::thread opener([&saves, &log, saving] {
        // long enough for one more conversion to show in the log if it started while they save
        for (int i = 0; i < 500 && log.entries().filter(QStringLiteral("after ")).size() < saving; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        log.add(QStringLiteral("open"));
        saves.open();
    });
    {
        PRXTransitionThreadManager manager(nullptr, QStringLiteral("T"));
        for (int id = 1; id <= saving + 1; ++id)
            manager.addThread(new SavingProject(log, id, id <= saving ? &saves : nullptr, nullptr));
        manager.startThreadList();
    }
    opener.join();
    const QStringList entries = log.entries();
    const QString text = entries.join(QLatin1String(", "));
    QVERIFY2(entries.filter(QStringLiteral("timeout")).isEmpty(), qPrintable(text));
    const int opened = entries.indexOf(QStringLiteral("open"));
    for (int id = 1; id <= saving; ++id)
        QVERIFY2(entries.indexOf(QStringLiteral("after %1").arg(id)) < opened, qPrintable(text));
    QVERIFY2(entries.indexOf(QStringLiteral("exec %1").arg(saving + 1)) > opened, qPrintable(text));
    QVERIFY(entries.contains(QStringLiteral("saved %1").arg(saving + 1)));
}

// With 85 percent of memory in use a conversion starts only when nothing runs: a saving one still runs,
// so the next waits for its end.
void tst_TransitionPlaces::memoryFullWaitsForTheEnd()
{
    Watchdog watchdog;
    SystemOverride system(4, 1000000, 150000);
    Log log;
    {
        PRXTransitionThreadManager manager(nullptr, QStringLiteral("T"));
        manager.addThread(new SavingProject(log, 1, nullptr, nullptr, 200));
        manager.addThread(new SavingProject(log, 2, nullptr, nullptr));
        manager.startThreadList();
    }
    const QStringList entries = log.entries();
    QVERIFY2(entries.indexOf(QStringLiteral("exec 2")) > entries.indexOf(QStringLiteral("saved 1")),
             qPrintable(entries.join(QLatin1String(", "))));
}

// A save that fails after the place was given up is still the run's failure, and the others convert.
void tst_TransitionPlaces::failedSaveStillReported()
{
    Watchdog watchdog;
    SystemOverride system(1);
    Log log;
    Latch lastStarted;
    {
        PRXTransitionThreadManager manager(nullptr, QStringLiteral("T"));
        manager.addThread(new SavingProject(log, 1, &lastStarted, nullptr, 0, true));
        manager.addThread(new SavingProject(log, 2, nullptr, &lastStarted));
        try {
            manager.startThreadList();
            QFAIL("a failed save was reported as success");
        } catch (const PRXException &e) {
            QCOMPARE(e.getMessage(), QStringLiteral("project 1 could not be saved"));
        }
    }
    const QStringList entries = log.entries();
    QVERIFY(entries.contains(QStringLiteral("saved 2")));
    QVERIFY(!entries.contains(QStringLiteral("saved 1")));
    QVERIFY(entries.contains(QStringLiteral("gone 1")) && entries.contains(QStringLiteral("gone 2")));
}

QTEST_GUILESS_MAIN(tst_TransitionPlaces)
#include "tst_transitionplaces.moc"
