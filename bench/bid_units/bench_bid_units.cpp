// What merging every unit's resources into the bid's resource summary costs as a bid grows: bids of
// 10, 50 and 200 units of 10^3 resources each (the codes shared between units, one resource in ten
// at a rate of its own, so that it keeps a bid resource apart), every unit merged once in bid-node
// order as the demo does, then the whole bid merged again. Each bid is new to the process, so its
// first merge is a first run. Prints the cost per unit over the whole bid, over its first and last
// ten units, and of the second merge.
// Usage: bench_bid_units [unit counts, e.g. 10 50 200] [--resources N]

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "TKWSyncJobResToBid.h"
#include "TestModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QVector>

#include <algorithm>

namespace {

const int c_codePool = 1200;

KDSModel makeJob(int unit, int n)
{
    KDSModel job = tkwtest::jobModel();
    KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    tkwtest::addNestedTable(resources.schema(), QStringLiteral("JL_CalcPeriodDataDetail"),
                            QStringLiteral("ID:i JL_CurPeriodMarketRate:f Quantity:f"));
    job.beginPauseCommand();
    for (int i = 0; i < n; ++i) {
        const int code = (i * 7 + unit * 13) % c_codePool;
        KDSRecord r = resources.newRecord();
        r.setValue(QStringLiteral("Code"), QStringLiteral("R%1").arg(code));
        r.setValue(QStringLiteral("CostTypeID"), 1 + code % 3);
        r.setValue(QStringLiteral("Description"), QStringLiteral("resource %1").arg(code));
        r.setValue(QStringLiteral("Unit"), QStringLiteral("t"));
        r.setValue(QStringLiteral("MarketRate"), 10.0 + code % 100 + ((code + unit) % 10 == 0 ? 0.5 * (1 + unit % 2) : 0.0));
        r.setValue(QStringLiteral("BudgetRate"), 9.0 + code % 100);
        r.setValue(QStringLiteral("Quantity"), 1.5 * (i % 40));
        r.setValue(QStringLiteral("IsRefered"), true);
        r.setValue(QStringLiteral("IsSysDeltaRes"), false);
        r.setValue(QStringLiteral("JL_BalanceStyle"), 1);
        KDSTable periods = r.findField(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
        for (int p = 0; p < 3; ++p) {
            KDSRecord period = periods.newRecord();
            period.setValue(QStringLiteral("JL_CurPeriodMarketRate"), 10.0 + p);
            period.setValue(QStringLiteral("Quantity"), 1.0 * p);
            periods.append(period);
        }
        resources.append(r);
    }
    job.endPauseCommand();
    return job;
}

struct Bid
{
    KDSModel bid;
    QVector<KDSModel> jobs;
    QVector<int> units;
};

Bid makeBid(int unitCount, int resources)
{
    Bid b;
    b.bid = tkwtest::bidModel();
    const int root = tkwtest::addBidNode(b.bid, QStringLiteral("Project"), 0).id();
    const int group = tkwtest::addBidNode(b.bid, QStringLiteral("Building"), 1, root).id();
    for (int u = 0; u < unitCount; ++u) {
        b.units << tkwtest::addBidNode(b.bid, QStringLiteral("Unit %1").arg(u + 1), 2, group).id();
        b.jobs << makeJob(u, resources);
    }
    return b;
}

// Milliseconds of each unit's merge, in unit order.
QVector<double> mergeAll(Bid &b)
{
    QVector<double> times;
    b.bid.beginPauseCommand();
    for (int u = 0; u < b.units.size(); ++u) {
        b.jobs[u].beginPauseCommand();
        QElapsedTimer timer;
        timer.start();
        TKWSyncJobResToBid::syncAllJobResToBid(b.bid, b.jobs[u], b.units[u]);
        times << timer.nsecsElapsed() / 1e6;
        b.jobs[u].endPauseCommand();
    }
    b.bid.endPauseCommand();
    return times;
}

double mean(const QVector<double> &values, int from, int count)
{
    double sum = 0;
    for (int i = from; i < from + count; ++i)
        sum += values.at(i);
    return count > 0 ? sum / count : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QVector<int> sizes;
    int resources = 1000;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--resources") && i + 1 < argc)
            resources = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty())
        sizes = {10, 50, 200};
    QTextStream out(stdout);
    out << "units | bid resources | detail rows | whole merge: ms | per unit: ms | first 10: ms/unit | last 10: ms/unit"
           " | merged again: ms/unit\n";
    for (int units : qAsConst(sizes)) {
        Bid b = makeBid(units, resources);
        const QVector<double> first = mergeAll(b);
        const QVector<double> again = mergeAll(b);
        const KDSTable bidResources = b.bid.findTable(dbnBusinessDB, ptnResource);
        int rows = 0;
        for (int i = 0; i < bidResources.recordCount(); ++i)
            rows += bidResources[i].findField(pfnResourceDetail).asTable().recordCount();
        const int tail = std::min(10, units);
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8\n")
                   .arg(QString::number(units), QString::number(bidResources.recordCount()), QString::number(rows),
                        QString::number(mean(first, 0, units) * units, 'f', 1), QString::number(mean(first, 0, units), 'f', 2),
                        QString::number(mean(first, 0, tail), 'f', 2), QString::number(mean(first, units - tail, tail), 'f', 2),
                        QString::number(mean(again, 0, units), 'f', 2));
        out.flush();
    }
    return 0;
}
