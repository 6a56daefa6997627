// What the engine's equality lookups cost as a table grows: a bid's resource table of 10^3, 10^4 and
// 10^5 rows (text codes, integer ids, a price), with the lookups a resource edit pushed into the bid
// makes. Each case prints the median and the best of its warm calls, the ratio of the median to the
// one at 10^3 rows, and the first call on the fresh table, which builds the field's hash index. Each
// case and size runs in a fresh process of its own (the program starts itself again), so that the
// first call meets what a user's first lookup meets, not the heap left by an earlier case. The
// reference, measured in the same run, is the same filter written so that it must visit every row.
// The cases that change the table before each call (a removal, an insertion or a move in the middle,
// which the indexes take in, and a write of a code, which drops the code's index so that each call
// builds it again) print the median of the change beside the lookup's.
// Usage: bench_lookup [largest size]; bench_lookup --one <case> <rows> measures one case.

#include "KDSDatabase.h"
#include "KDSEngine.h"
#include "KDSIndexFiles.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QCoreApplication>
#include <QProcess>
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

KDSRecord newResource(const KDSTable &resources, const QString &code, int resId)
{
    KDSRecord r = resources.newRecord();
    r.setValue(QStringLiteral("Code"), code);
    r.setValue(QStringLiteral("ResID"), resId);
    return r;
}

// `spares` rows more in the middle of the table, which no lookup looks for: the rows a removal takes
Bid makeBid(int rows, int spares)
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
    for (int i = 0; i < spares; ++i)
        bid.resources.insert(rows / 2, newResource(bid.resources, QStringLiteral("S%1").arg(i), -i));
    bid.model.endPauseCommand();
    return bid;
}

struct Figure
{
    double first;  // microseconds
    double median; // microseconds
    double best;   // microseconds
    double change; // microseconds, the median of the change before each call
};

enum class Change { None, Append, RemoveMiddle, InsertMiddle, MoveMiddle, WriteCode };

double median(std::vector<double> *times)
{
    std::sort(times->begin(), times->end());
    return times->empty() ? 0.0 : (*times)[times->size() / 2];
}

// Times the first call on a fresh table, then c_calls calls, each after an untimed write of the price
// of the row found (the write a resource edit makes; it leaves the other fields' indexes alone) and,
// where asked, the append of a new resource (as a pushed resource that the bid did not hold yet), or a
// timed change of the rows in the middle of the table (a spare row removed, a new one inserted, a row
// moved one place, the code of a spare row written).
Figure measure(int rows, const std::function<KDSRecord(const KDSTable &, int)> &call, Change change)
{
    Bid bid = makeBid(rows, change == Change::RemoveMiddle || change == Change::WriteCode ? c_calls : 0);
    QElapsedTimer timer;
    timer.start();
    KDSRecord found = call(bid.resources, rows / 2);
    const double first = double(timer.nsecsElapsed()) / 1000.0;
    if (found.isNull())
        qFatal("the lookup found nothing");
    std::vector<double> times;
    std::vector<double> changes;
    times.reserve(c_calls);
    for (int i = 0; i < c_calls; ++i) {
        const int wanted = int((qint64(i) * 7919) % rows);
        const int middle = bid.resources.recordCount() / 2;
        if (change == Change::InsertMiddle) {
            const KDSRecord added = newResource(bid.resources, QStringLiteral("N%1").arg(i), rows + i + 1);
            timer.start();
            bid.resources.insert(middle, added);
            changes.push_back(double(timer.nsecsElapsed()) / 1000.0);
        } else if (change == Change::RemoveMiddle) {
            if (!bid.resources[middle].asString(QStringLiteral("Code")).startsWith(QLatin1Char('S')))
                qFatal("the removal would take a row that is looked up");
            timer.start();
            bid.resources.remove(middle);
            changes.push_back(double(timer.nsecsElapsed()) / 1000.0);
        } else if (change == Change::MoveMiddle) {
            timer.start();
            bid.resources.move(middle, middle + 1);
            changes.push_back(double(timer.nsecsElapsed()) / 1000.0);
        } else if (change == Change::WriteCode) {
            KDSRecord spare = bid.resources[middle];
            if (!spare.asString(QStringLiteral("Code")).startsWith(QLatin1Char('S')))
                qFatal("the write would change a row that is looked up");
            timer.start();
            spare.setValue(QStringLiteral("Code"), QStringLiteral("S-%1").arg(i));
            changes.push_back(double(timer.nsecsElapsed()) / 1000.0);
        }
        timer.start();
        found = call(bid.resources, wanted);
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
        if (found.isNull() || found.asString(QStringLiteral("Code")) != codeOf(wanted))
            qFatal("the lookup found the wrong record");
        found.setValue(QStringLiteral("MarketPrice"), 1.0 + i);
        if (change == Change::Append)
            bid.resources.append(newResource(bid.resources, QStringLiteral("N%1").arg(i), rows + i + 1));
    }
    const double best = *std::min_element(times.begin(), times.end());
    return {first, median(&times), best, median(&changes)};
}

KDSRecord first(const KDSRecordList &list)
{
    return list.count() == 1 ? list[0] : KDSRecord();
}

struct Case
{
    const char *name;
    std::function<KDSRecord(const KDSTable &, int)> call;
    Change change = Change::None;
};

KDSRecord byCode(const KDSTable &t, int i)
{
    return first(t.createRecordList(QStringLiteral("Code = '%1'").arg(codeOf(i))));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const std::vector<Case> cases{
        {"filter Code = '<code>' (the bid sync's)",
         [](const KDSTable &t, int i) { return first(t.createRecordList(QStringLiteral("Code = '%1'").arg(codeOf(i)))); }},
        {"filter Code = '<code>', each after an append",
         [](const KDSTable &t, int i) { return first(t.createRecordList(QStringLiteral("Code = '%1'").arg(codeOf(i)))); },
         Change::Append},
        {"filter Code, each after a removal in the middle", byCode, Change::RemoveMiddle},
        {"filter Code, each after an insert in the middle", byCode, Change::InsertMiddle},
        {"filter Code, each after a move in the middle", byCode, Change::MoveMiddle},
        {"reference: after a code written (index built anew)", byCode, Change::WriteCode},
        {"reference: ID = <id> after a removal (no index)",
         [](const KDSTable &t, int i) { return first(t.createRecordList(QStringLiteral("ID = %1").arg(i + 1))); },
         Change::RemoveMiddle},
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
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--one")) {
        const Case &c = cases.at(size_t(args.at(2).toInt()));
        const Figure figure = measure(args.at(3).toInt(), c.call, c.change);
        out << figure.median << ' ' << figure.best << ' ' << figure.first << ' ' << figure.change << '\n';
        return 0;
    }
    out << "one equality lookup in a table of resources, microseconds (first: on the fresh table, building its index)\n";
    out << QStringLiteral("case").leftJustified(50) << QStringLiteral("rows").rightJustified(8)
        << QStringLiteral("median").rightJustified(10) << QStringLiteral("best").rightJustified(10)
        << QStringLiteral("x 10^3").rightJustified(9) << QStringLiteral("first").rightJustified(11)
        << QStringLiteral("change").rightJustified(9) << '\n';
    for (size_t c = 0; c < cases.size(); ++c) {
        double base = 0.0;
        for (int rows = 1000; rows <= largest; rows *= 10) {
            QProcess one;
            one.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--one"), QString::number(c), QString::number(rows)});
            if (!one.waitForFinished(-1) || one.exitCode() != 0)
                qFatal("a measurement failed");
            const QStringList figures = QString::fromLatin1(one.readAllStandardOutput()).split(QLatin1Char(' '));
            const double median = figures.value(0).toDouble();
            if (rows == 1000)
                base = median;
            out << QString::fromLatin1(cases[c].name).leftJustified(50) << QString::number(rows).rightJustified(8)
                << QString::number(median, 'f', 2).rightJustified(10)
                << QString::number(figures.value(1).toDouble(), 'f', 2).rightJustified(10)
                << QString::number(median / base, 'f', 2).rightJustified(9)
                << QString::number(figures.value(2).toDouble(), 'f', 1).rightJustified(11)
                << (cases[c].change == Change::None || cases[c].change == Change::Append
                        ? QStringLiteral("-")
                        : QString::number(figures.value(3).toDouble(), 'f', 1))
                       .rightJustified(9)
                << '\n';
            out.flush();
        }
    }
    return 0;
}
