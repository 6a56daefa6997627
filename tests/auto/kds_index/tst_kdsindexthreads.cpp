// Several threads look records up in one shared read-only table, as the conversion workers read the
// wizard configuration: the first lookups of each field build its index concurrently, under the
// table's lock. Every thread must get the records a pass over the table gives.

#include "IndexFixture.h"

#include "KDSEngine.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace indexfixture;

class tst_KDSIndexThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedTableReadByThreads();
};

void tst_KDSIndexThreads::sharedTableReadByThreads()
{
    const int c_threads = 8;
    const int c_rounds = 20;
    const QStringList conditions{QStringLiteral("(Code = 'abc') and (Num = 1)"), QStringLiteral("Num = 1"),
                                 QStringLiteral("(Pos('b', Code) > 0) and (Flag = true)"), QStringLiteral("Price = 2.5"),
                                 QStringLiteral("Code = 1"), QStringLiteral("ID = 3"), QStringLiteral("Opt = 101"),
                                 QStringLiteral("(~Parent.Code = 'abc') and (Num = 1) and (Code <> '')")};
    KDSModel model = KDSModel::create();
    KDSTable table = makeTable(model);
    QStringList expected;
    for (const QString &condition : conditions)
        expected << idsOf(table.createRecordList(scanned(condition))).join(QLatin1Char(','));
    const QString firstAbc = idOf(table.locateEx(scanned(QStringLiteral("Code = 'abc'")), 1));

    for (int round = 0; round < c_rounds; ++round) {
        // sorts between rounds (on this thread, with no reader running) drop the indexes, so that
        // every round builds them again from several threads at once, the rows labelled anew with them
        table.sort(QStringLiteral("ID DESC"));
        table.sort(QStringLiteral("ID"));
        model.fetchCommand();
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < c_threads; ++t) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < c_threads)
                    std::this_thread::yield();
                for (int i = 0; i < conditions.size(); ++i) {
                    const int c = (i + t) % conditions.size();
                    if (idsOf(table.createRecordList(conditions.at(c))).join(QLatin1Char(',')) != expected.at(c))
                        failures.fetch_add(1);
                }
                if (idOf(table.locate(QStringLiteral("Code"), QStringLiteral("abc"), 1)) != firstAbc)
                    failures.fetch_add(1);
                if (idsOf(table.indexFiles().find(QStringLiteral("Num")).lookup(1)).join(QLatin1Char(',')) != expected.at(1))
                    failures.fetch_add(1);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);
    }
}

QTEST_GUILESS_MAIN(tst_KDSIndexThreads)
#include "tst_kdsindexthreads.moc"
