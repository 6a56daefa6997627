/*
 * Exercises the shared log store through its single instance: entries go in with writeLog and come
 * back from entries as a list, oldest first. Because the tests share that instance, init empties
 * it before each of them; otherwise entries of one test would count in the sizes the next one
 * checks. The cases cover the stored fields, writers on eight threads, and the cap on the number
 * of entries.
 */
#include "PRXDebugLogUtils.h"

#include <QtTest>

#include <thread>
#include <vector>

class tst_PRXDebugLogUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { PRXDebugLogUtils::getInstance()->clear(); }
    void keepsWhatWasLogged();
    void threadsLogAtOnce();
    void keepsOnlyTheNewestEntries();
};

void tst_PRXDebugLogUtils::keepsWhatWasLogged()
{
    PRXDebugLogUtils *log = PRXDebugLogUtils::getInstance();
    QCOMPARE(log, PRXDebugLogUtils::getInstance());
    log->writeLog(QStringLiteral("第一"), __FILE__, QStringLiteral("TKWBidDataProvider::createJobFile"), 12);
    log->writeLog(QStringLiteral("second"), nullptr, QStringLiteral("A::b"), 0);
    const QList<PRXDebugLogUtils::Entry> entries = log->entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).message, QStringLiteral("第一"));
    QCOMPARE(entries.at(0).file, QStringLiteral(__FILE__));
    QCOMPARE(entries.at(0).function, QStringLiteral("TKWBidDataProvider::createJobFile"));
    QCOMPARE(entries.at(0).line, 12);
    // A null file pointer is accepted and reads back as an empty string.
    QCOMPARE(entries.at(1).file, QString());
    log->clear();
    QVERIFY(log->entries().isEmpty());
}

void tst_PRXDebugLogUtils::threadsLogAtOnce()
{
    const int threads = 8;
    const int lines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                PRXDebugLogUtils::getInstance()->writeLog(QString::number(t), __FILE__, QStringLiteral("W::run"), i);
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    // 8 threads times 200 lines make 1600 entries. This holds only while c_nMaxEntries is at least
    // 1600, as the oldest entries are dropped beyond it.
    QCOMPARE(PRXDebugLogUtils::getInstance()->entries().size(), threads * lines);
}

void tst_PRXDebugLogUtils::keepsOnlyTheNewestEntries()
{
    PRXDebugLogUtils *log = PRXDebugLogUtils::getInstance();
    const int written = PRXDebugLogUtils::c_nMaxEntries + 10;
    for (int i = 0; i < written; ++i)
        log->writeLog(QString::number(i), __FILE__, QStringLiteral("A::b"), i);
    const QList<PRXDebugLogUtils::Entry> entries = log->entries();
    QCOMPARE(entries.size(), PRXDebugLogUtils::c_nMaxEntries);
    QCOMPARE(entries.first().line, 10);
    QCOMPARE(entries.last().line, written - 1);
}

QTEST_GUILESS_MAIN(tst_PRXDebugLogUtils)
#include "tst_prxdebuglogutils.moc"
