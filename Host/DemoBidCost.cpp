// A step of the demo: the bid cost table of the whole bid, as the bid cost view shows it: the outline
// number, the node, its contract amount and its amount of the current period, then the subtotals
// inside and outside the contract and the total.

#include "DemoResourceRows.h"
#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostException.h"
#include "IPRXBidProjectService.h"
#include "IPRXBidServiceContioner.h"
#include "KDSField.h"
#include "KDSPropTable.h"
#include "KDSTable.h"
#include "PRXBidCostService.h"
#include "PRXNameConsts.h"

#include <algorithm>

namespace {

// Padded to the width in terminal columns: a Chinese character takes two.
QString padded(const QString &text, int width)
{
    int columns = 0;
    for (const QChar c : text)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return text + QString(std::max(0, width - columns), QLatin1Char(' '));
}

double periodAmount(const KDSRecord &row, int period)
{
    double amount = 0;
    const KDSTable details = row.findField(QStringLiteral("CostDetail")).asTable();
    for (int i = 0; !details.isNull() && i < details.recordCount(); ++i) {
        if (details[i].asInteger(pfnJL_Period) == period)
            amount += details[i].asFloat(QStringLiteral("Value"));
    }
    return amount;
}

void printBidCost(DemoSession &session)
{
    auto *costs = dynamic_cast<PRXBidCostService *>(session.bidService->getBidServiceContioner()->getBidCostService());
    if (!costs)
        throw HostException(QStringLiteral("the plug-in gives no bid cost service"));
    const KDSModel model = costs->refresh();
    const KDSTable table = model.findTable(dbnBusinessDB, ptnBidCost);
    const KDSField current = KDSPropTable(model.findTable(dbnBusinessDB, ptnJL_Option)).findField(QStringLiteral("JL_CurPeriodID"));
    const int period = current.isValid() && !current.isNull() ? current.asInteger() : -1;
    *session.out << "Bid cost table (" << table.recordCount() << " rows; amounts of period " << period << "):\n";
    for (int i = 0; i < table.recordCount(); ++i) {
        const KDSRecord row = table[i];
        if (row.asInteger(QStringLiteral("RowKind")) == 3)
            continue; // the empty row the grid shows above the total
        const QString number = row.asString(QStringLiteral("SeqNum"));
        *session.out << "  " << number.leftJustified(6) << ' ' << padded(row.asString(QStringLiteral("NodeName")), 32)
                     << " contract " << DemoResourceRows::amountText(row.asFloat(pfnJL_ContractAmount)).rightJustified(14)
                     << "   period " << period << ' '
                     << DemoResourceRows::amountText(periodAmount(row, period)).rightJustified(12) << '\n';
    }
}

const bool registered = DemoSteps::add(700, "print the bid cost table", &printBidCost);

} // namespace
