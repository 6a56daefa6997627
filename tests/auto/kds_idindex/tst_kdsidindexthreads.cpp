// Threads look rows up by id in shared read-only tables at once, in each state of the index: rows in
// id order (found by a search over them), out of order with slots, and a few rows read one by one.
// Every thread must find what a scan of the rows finds.

#include "KDSDatabase.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QHash>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

class tst_KDSIdIndexThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedTablesReadByThreads();
};

void tst_KDSIdIndexThreads::sharedTablesReadByThreads()
{
    KDSModel model = KDSModel::create();
    KDSDatabase database = model.addDatabase(QStringLiteral("DB"));
    QVector<KDSTable> tables;
    for (const int rows : {2000, 2000, 5}) {
        KDSTableSchema schema = KDSTableSchema::create();
        schema.addField(QStringLiteral("ID"), dtInteger);
        schema.setPrimaryKey(QStringLiteral("ID"));
        KDSTable table = database.addTable(schema, QString(), QStringLiteral("T%1").arg(tables.size()));
        for (int i = 0; i < rows; ++i) {
            KDSRecord r = table.newRecord();
            r.setID(model.nextRecordID() + i % 3); // gaps of 1 to 3
            table.append(r);
        }
        tables.append(table);
    }
    tables[1].move(0, 1999); // the second table keeps slots from here on
    tables[2].move(0, 4);    // the third is read row by row
    model.fetchCommand();

    QVector<QHash<int, KDSRecord>> byScan(tables.size());
    for (int t = 0; t < tables.size(); ++t) {
        for (int i = 0; i < tables.at(t).recordCount(); ++i)
            byScan[t].insert(tables.at(t).record(i).id(), tables.at(t).record(i));
    }
    const int largest = model.nextRecordID() + 1;
    const int c_threads = 8;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < c_threads; ++k) {
        threads.emplace_back([&, k] {
            ready.fetch_add(1);
            while (ready.load() < c_threads)
                std::this_thread::yield();
            for (int t = 0; t < tables.size(); ++t) {
                for (int id = k % 3; id <= largest; id += 1) {
                    if (tables.at(t).findByID(id) != byScan.at(t).value(id))
                        failures.fetch_add(1);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
}

QTEST_GUILESS_MAIN(tst_KDSIdIndexThreads)
#include "tst_kdsidindexthreads.moc"
