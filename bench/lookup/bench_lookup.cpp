// What the engine's equality lookups cost as a table grows: a bid's resource table of 10^3, 10^4 and
// 10^5 rows (text codes, integer ids, a price), with the lookups a resource edit pushed into the bid
// makes. Each case prints the median and the best of its warm calls, the ratio of the median to the
// one at 10^3 rows, and the first call on the fresh table, which builds the field's hash index. The
// reference, measured in the same run, is the same filter written so that it must visit every row.
// Usage: bench_lookup [largest size]

#include "KDSDatabase.h"
#include "KDSEngine.h"
#include "KDSIndexFiles.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const int c_calls = 200;
const int c_nodes = 20;

struct Bid
{
    KDSModel model = KDSModel::create();
    KDSTable resources;
};

QString codeOf(int i)
{
    return QStringLiteral("%1").arg(10000000 + i * 7);
}

Bid makeBid(int rows)
{
    Bid bid;
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger, fkData);
    schema.addField(QStringLiteral("Code"), dtString, fkData);
    schema.addField(QStringLiteral("Name"), dtString, fkData);
    schema.addField(QStringLiteral("BidNodeID"), dtInteger, fkData);
    schema.addField(QStringLiteral("ResID"), dtInteger, fkData);
    schema.addField(QStringLiteral("MarketPrice"), dtFloat, fkData);
    schema.setPrimaryKey(QStringLiteral("ID"));
    schema.addIndexField(QStringLiteral("ResID"));
    bid.resources = bid.model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("Resource"));
    bid.model.beginPauseCommand();
    for (int i = 0; i < rows; ++i) {
        KDSRecord r = bid.resources.newRecord();
        r.setValue(QStringLiteral("Code"), codeOf(i));
        r.setValue(QStringLiteral("Name"), QStringLiteral("resource %1").arg(i));
        r.setValue(QStringLiteral("BidNodeID"), i % c_nodes + 1);
        r.setValue(QStringLiteral("ResID"), i + 1);
        r.setValue(QStringLiteral("MarketPrice"), 100.0 + i);
        bid.resources.append(r);
    }
    bid.model.endPauseCommand();
    return bid;
}

struct Figure
{
    double first;  // microseconds
    double median; // microseconds
    double best;   // microseconds
};

// Times the first call on a fresh table, then c_calls calls, each after an untimed write of the price
// of the row found (the write a resource edit makes; it leaves the other fields' indexes alone).
Figure measure(int rows, const std::function<KDSRecord(const KDSTable &, int)> &call)
{
    Bid bid = makeBid(rows);
    QElapsedTimer timer;
    timer.start();
    KDSRecord found = call(bid.resources, rows / 2);
    const double first = double(timer.nsecsElapsed()) / 1000.0;
    if (found.isNull())
        qFatal("the lookup found nothing");
    std::vector<double> times;
    times.reserve(c_calls);
    for (int i = 0; i < c_calls; ++i) {
        const int wanted = int((qint64(i) * 7919) % rows);
        timer.start();
        found = call(bid.resources, wanted);
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
        if (found.isNull() || found.asString(QStringLiteral("Code")) != codeOf(wanted))
            qFatal("the lookup found the wrong record");
        found.setValue(QStringLiteral("MarketPrice"), 1.0 + i);
    }
    std::sort(times.begin(), times.end());
    return {first, times[times.size() / 2], times.front()};
}

KDSRecord first(const KDSRecordList &list)
{
    return list.count() == 1 ? list[0] : KDSRecord();
}

struct Case
{
    const char *name;
    std::function<KDSRecord(const KDSTable &, int)> call;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const std::vector<Case> cases{
        {"filter Code = '<code>' (the bid sync's)",
         [](const KDSTable &t, int i) { return first(t.createRecordList(QStringLiteral("Code = '%1'").arg(codeOf(i)))); }},
        {"reference: not (Code <> '<code>'), a scan",
         [](const KDSTable &t, int i) { return first(t.createRecordList(QStringLiteral("not (Code <> '%1')").arg(codeOf(i)))); }},
        {"locate(Code, code)",
         [](const KDSTable &t, int i) { return t.locate(QStringLiteral("Code"), codeOf(i)); }},
        {"locate(BidNodeID;ResID, node, id)",
         [](const KDSTable &t, int i) {
             return t.locate(QStringLiteral("BidNodeID;ResID"), varArrayOf({i % c_nodes + 1, i + 1}));
         }},
        {"locateEx (Code = '<code>') and (ResID > 0)",
         [](const KDSTable &t, int i) {
             return t.locateEx(QStringLiteral("(Code = '%1') and (ResID > 0)").arg(codeOf(i)));
         }},
        {"index file lookup(ResID)",
         [](const KDSTable &t, int i) { return first(t.indexFiles().find(QStringLiteral("ResID")).lookup(i + 1)); }},
    };

    QTextStream out(stdout);
    out << "one equality lookup in a table of resources, microseconds (first: on the fresh table, building its index)\n";
    out << QStringLiteral("case").leftJustified(46) << QStringLiteral("rows").rightJustified(8)
        << QStringLiteral("median").rightJustified(10) << QStringLiteral("best").rightJustified(10)
        << QStringLiteral("x 10^3").rightJustified(9) << QStringLiteral("first").rightJustified(11) << '\n';
    for (const Case &c : cases) {
        double base = 0.0;
        for (int rows = 1000; rows <= largest; rows *= 10) {
            const Figure figure = measure(rows, c.call);
            if (rows == 1000)
                base = figure.median;
            out << QString::fromLatin1(c.name).leftJustified(46) << QString::number(rows).rightJustified(8)
                << QString::number(figure.median, 'f', 2).rightJustified(10)
                << QString::number(figure.best, 'f', 2).rightJustified(10)
                << QString::number(figure.median / base, 'f', 2).rightJustified(9)
                << QString::number(figure.first, 'f', 1).rightJustified(11) << '\n';
            out.flush();
        }
    }
    return 0;
}
