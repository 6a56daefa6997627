// A filter over 10^5 records against a hand-written loop that reads the same fields through the
// public handles (positions resolved once, as a careful caller would). Prints the best of several
// runs of each and their ratio; the engine's goal is a ratio of at most 3.

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int c_records = 100000;
constexpr int c_runs = 15;

// Builds a tree in a single table: records 1 to 10 are roots without a PID, all later ones point
// to one of them.
KDSTable buildTable(KDSModel &model)
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BidNodeID"), dtInteger);
    // The master table is the table itself, so following PID leads to another record of the same
    // table.
    schema.addField(QStringLiteral("PID"), dtInteger).setMasterTable(QStringLiteral("BidNode"));
    schema.addField(QStringLiteral("JL_HTType"), dtInteger);
    schema.addField(QStringLiteral("Code"), dtString);
    schema.addField(QStringLiteral("Amount"), dtFloat);
    schema.setPrimaryKey(QStringLiteral("BidNodeID"));
    KDSTable table = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("BidNode"));
    for (int i = 1; i <= c_records; ++i) {
        KDSRecord r = table.newRecord();
        r.setID(i);
        // i % 10 + 1 lies between 1 and 10, so every reference finds a root: record 11 points to
        // 2, record 20 to 1.
        if (i > 10)
            r.setValue(QStringLiteral("PID"), i % 10 + 1);
        r.setValue(QStringLiteral("JL_HTType"), i % 3);
        r.setValue(QStringLiteral("Code"), QStringLiteral("C%1").arg(i));
        r.setValue(QStringLiteral("Amount"), (i % 100) * 1.0);
        table.append(r);
    }
    return table;
}

// The minimum is the run least disturbed by other load. The count is that of the last run.
double bestMs(const std::function<int()> &run, int *count)
{
    double best = 1e30;
    for (int i = 0; i < c_runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        *count = run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Both sides collect the matching records, not just count them, so that the ratio compares equal
// work. Different counts mean that filter and loop disagree, and the ratio is then meaningless.
void report(const char *what, const QString &filter, const KDSTable &table, const std::function<int()> &handLoop)
{
    int engineCount = 0;
    int handCount = 0;
    const double engine = bestMs([&] { return table.createRecordList(filter).count(); }, &engineCount);
    const double hand = bestMs(handLoop, &handCount);
    std::printf("%-22s %8.2f ms filter  %8.2f ms loop  ratio %.2f  (%d records%s)\n", what, engine, hand,
                engine / hand, engineCount, engineCount == handCount ? "" : ", COUNTS DIFFER");
}

} // namespace

int main()
{
    KDSModel model = KDSModel::create();
    const KDSTable table = buildTable(model);
    // Looked up once, outside the timed loops, so the loops do not pay for finding fields by name.
    const int pid = table.schema().indexOf(QStringLiteral("PID"));
    const int type = table.schema().indexOf(QStringLiteral("JL_HTType"));
    const int code = table.schema().indexOf(QStringLiteral("Code"));
    const int amount = table.schema().indexOf(QStringLiteral("Amount"));
    std::printf("%d records, best of %d runs\n", c_records, c_runs);

    // PID is 1 for multiples of 10 above 10, and the type is 0 for multiples of 3, so the
    // multiples of 30 match: 3333 records.
    report("two integer fields", QStringLiteral("(PID = 1) and (JL_HTType = 0)"), table, [&] {
        QVector<KDSRecord> result;
        for (int i = 0; i < table.recordCount(); ++i) {
            const KDSRecord r = table.record(i);
            const QVariant p = r.fields(pid).value();
            if (p.isNull() || p.toInt() != 1)
                continue;
            // A null variant converts to 0, so without the null test a record with no type would
            // count as a match.
            const QVariant t = r.fields(type).value();
            if (!t.isNull() && t.toInt() == 0)
                result.append(r);
        }
        return result.size();
    });

    // Record 57 matches with code C57 and amount 57; record 7 has the digit but only an amount of
    // 7. In all 23756 records match.
    report("text and number", QStringLiteral("(Pos('7', Code) > 0) and (Amount >= 50)"), table, [&] {
        QVector<KDSRecord> result;
        const QString seven = QStringLiteral("7");
        for (int i = 0; i < table.recordCount(); ++i) {
            const KDSRecord r = table.record(i);
            if (!r.fields(code).asString().contains(seven))
                continue;
            const QVariant a = r.fields(amount).value();
            if (!a.isNull() && a.toDouble() >= 50)
                result.append(r);
        }
        return result.size();
    });

    // Of the ten roots, 1, 4, 7 and 10 have type 1, so four in ten of the 99990 records below them
    // match: 39996.
    report("reference path", QStringLiteral("~PID.JL_HTType = 1"), table, [&] {
        QVector<KDSRecord> result;
        for (int i = 0; i < table.recordCount(); ++i) {
            const KDSRecord r = table.record(i);
            const KDSRecord master = r.fields(pid).masterRecord();
            // The ten roots have no PID and so no master record to read from.
            if (master.isNull())
                continue;
            const QVariant t = master.fields(type).value();
            if (!t.isNull() && t.toInt() == 1)
                result.append(r);
        }
        return result.size();
    });
    return 0;
}
