// What the bid cost table costs per bid node: the table of bids of 10^2, 10^3 and 10^4 nodes (a root,
// groups of ten units, every fourth unit outside the contract), each node with 12 periods of two cost
// items. Each size runs in a fresh process of its own: its first build is what a user meets on
// opening the table; the best of five builds after it is the warm figure beside it.
// Prints its figures. Usage: bench_bid_cost [largest size]   (bench_bid_cost --size N runs one size)

#include "BenchSizes.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "TKWBidCostService.h"
#include "TestModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

const int c_periods = 12;

KDSModel costTemplate()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable costs = tkwtest::addTable(db, ptnBidCost,
                                       QStringLiteral("BidCostID:i PID:i>BidCost RowKind:i NodeType:i NodeName:s JL_HTType:i "
                                                      "JL_ContractAmount:f Amount:f SeqNum:s"));
    tkwtest::addNestedTable(costs.schema(), QStringLiteral("CostDetail"),
                            QStringLiteral("ID:i ") + pfnJL_Period + QStringLiteral(":i ") + pfnJL_Key + QStringLiteral(":i Value:f"));
    tkwtest::addNestedTable(costs.schema(), QStringLiteral("ContractCostDetail"), QStringLiteral("ID:i Value:f"));
    KDSTable options = tkwtest::addTable(db, ptnJL_Option, QStringLiteral("ID:i JL_CurPeriodID:i"), 1);
    options.append(options.newRecord());
    return model;
}

KDSRecord addNode(const KDSModel &bid, int type, int parent, int htType, int index)
{
    KDSRecord node = tkwtest::addBidNode(bid, QStringLiteral("node %1").arg(index), type, parent, htType);
    node.setValue(pfnJL_ContractAmount, 1000.0 + index);
    KDSTable periods = node.field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    for (int p = 1; p <= c_periods; ++p) {
        KDSRecord period = periods.newRecord();
        period.setID(p);
        period.setValue(QStringLiteral("JL_PeriodData"), QStringLiteral("3;%1|4;%2|").arg(QString::number(index + p), QString::number(p)));
        periods.append(period);
    }
    return node;
}

// n nodes: the root, groups of ten units.
KDSRecord makeBid(KDSModel &bid, int n)
{
    bid = tkwtest::bidModel();
    bid.beginPauseCommand();
    const KDSRecord root = addNode(bid, 0, -1, 0, 0);
    int made = 1;
    int group = -1;
    for (int i = 1; made < n; ++i) {
        if (group < 0 || i % 11 == 0) {
            group = addNode(bid, 1, root.id(), 0, made).id();
        } else {
            addNode(bid, 2, group, made % 4 == 0 ? 1 : 0, made);
            if (made % 4 == 0) // units outside the contract directly under the root too
                addNode(bid, 2, root.id(), 1, ++made);
        }
        ++made;
    }
    bid.endPauseCommand();
    return root;
}

double build(TKWBidCostService &service, const KDSRecord &root, const KDSModel &costModel)
{
    QElapsedTimer timer;
    timer.start();
    service.buildBidCostTable(root, costModel);
    return double(timer.nsecsElapsed());
}

int runSize(int n)
{
    KDSModel bid;
    const KDSRecord root = makeBid(bid, n);
    const int nodes = bid.findTable(dbnBusinessDB, ptnBidNode).recordCount();
    TKWBidCostService service(nullptr);
    const KDSModel costModel = costTemplate();
    const double first = build(service, root, costModel);
    double best = first;
    for (int round = 0; round < 5; ++round)
        best = std::min(best, build(service, root, costModel));
    QTextStream(stdout) << QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                               .arg(nodes, 5)
                               .arg(costModel.findTable(dbnBusinessDB, ptnBidCost).recordCount(), 10)
                               .arg(first / 1e6, 14, 'f', 1)
                               .arg(first / nodes / 1e3, 16, 'f', 2)
                               .arg(best / nodes / 1e3, 15, 'f', 2);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return tkwtest::runSizesInFreshProcesses(
        app, "nodes | table rows | first build: ms | first: us per node | warm: us per node",
        100, 10, 10000, runSize);
}
