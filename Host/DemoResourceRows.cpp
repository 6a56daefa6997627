/*
 * Finds rows in the bid's resource table and turns them into the text the demo prints. Both jobs
 * rest on the detail rows nested in a field of each summary row: a detail names the unit and the
 * job resource it came from and carries that unit's period data as text. rowOf searches the
 * details for such a pair of IDs, while rowText reads the current period from the bid's options
 * and picks its rate out of each detail. No result is cached, so a caller can print the same row
 * before and after an edit and see the difference.
 */
#include "DemoResourceRows.h"

#include "HostException.h"
#include "KDSField.h"
#include "KDSPropTable.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

#include <QLocale>
#include <QStringList>

namespace {

const QString c_sPeriodData = QStringLiteral("JL_PeriodData");
const QString c_sCurPeriodMarketRate = QStringLiteral("JL_CurPeriodMarketRate");

QString unitName(const KDSModel &bid, int bidNodeID)
{
    // A detail may name a node that the tree lacks; it then prints as, for example, "bid node 12".
    const KDSRecord node = bid.findTable(dbnBusinessDB, ptnBidNode).findByID(bidNodeID);
    return node.isNull() ? QStringLiteral("bid node %1").arg(bidNodeID) : node.asString(QStringLiteral("NodeName"));
}

int currentPeriod(const KDSModel &bid)
{
    const KDSField field = KDSPropTable(bid.findTable(dbnBusinessDB, ptnJL_Option)).findField(QStringLiteral("JL_CurPeriodID"));
    // Without a current period, -1 goes into the search of periodRate, which finds no rate unless
    // the data has a period of that number; the units then print by name alone.
    return field.isValid() && !field.isNull() ? field.asInteger() : -1;
}

// The detail row keeps the unit's period rows flattened as "<period>,<field>;<value>|..."; empty
// when the period has no market rate there.
QString periodRate(const KDSRecord &detail, int period)
{
    if (!detail.hasField(c_sPeriodData))
        return QString();
    // The comma and semicolon belong to the prefix, so period 1 does not match an entry of period
    // 12, nor this field a longer name. For period 3, "3,JL_CurPeriodMarketRate;12.5" leaves
    // "12.5", which prints as "12.50".
    const QString wanted = QString::number(period) % QLatin1Char(',') % c_sCurPeriodMarketRate % QLatin1Char(';');
    const QStringList parts = detail.asString(c_sPeriodData).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.startsWith(wanted)) {
            bool isNumber = false;
            const double rate = part.mid(wanted.size()).toDouble(&isNumber);
            // A value that is not a number is treated like a missing rate; the search does not go
            // on to later entries.
            return isNumber ? DemoResourceRows::amountText(rate) : QString();
        }
    }
    return QString();
}

} // namespace

namespace DemoResourceRows {

QString amountText(double amount)
{
    return QLocale(QLocale::English).toString(amount, 'f', 2);
}

KDSTable summary(const KDSModel &bid)
{
    const KDSTable resources = bid.findTable(dbnBusinessDB, ptnResource);
    if (resources.isNull())
        throw HostException(QStringLiteral("the bid has no resource summary"));
    return resources;
}

QString rowText(const KDSModel &bid, const KDSRecord &bidResource, const QString &indent)
{
    QString description = bidResource.asString(QStringLiteral("Description"));
    const QString spec = bidResource.asString(QStringLiteral("Spec"));
    if (!spec.isEmpty())
        description += QLatin1Char(' ') + spec;
    // A bid without this field gets no mention of the contract side, rather than a wrong
    // "outside".
    const KDSField contract = bidResource.findField(QStringLiteral("JL_ResHTType"));
    const QString side = !contract.isValid() ? QString()
        : contract.asBoolean()               ? QStringLiteral(", inside the contract")
                                             : QStringLiteral(", outside the contract");

    const int period = currentPeriod(bid);
    QStringList units;
    const KDSTable details = bidResource.findField(pfnResourceDetail).asTable();
    for (int i = 0; i < details.recordCount(); ++i) {
        const KDSRecord detail = details[i];
        const QString rate = periodRate(detail, period);
        const QString name = unitName(bid, detail.asInteger(QStringLiteral("BidNodeID")));
        units.append(rate.isEmpty() ? name : QStringLiteral("%1 at %2").arg(name, rate));
    }
    // All nine values go into one arg() call, which replaces the places in a single pass, so a
    // percent sign with a digit in a description stays as it is. %1, the indent, is used twice.
    return QStringLiteral("%1%2  %3 (%4)%5: market %6, budget %7, contract %8\n%1    from %9")
        .arg(indent, bidResource.asString(QStringLiteral("Code")), description, bidResource.asString(QStringLiteral("Unit")),
             side, amountText(bidResource.asFloat(QStringLiteral("MarketRate"))),
             amountText(bidResource.asFloat(QStringLiteral("BudgetRate"))),
             amountText(bidResource.asFloat(QStringLiteral("JL_ContractRate"))),
             units.isEmpty() ? QStringLiteral("no unit") : units.join(QStringLiteral(", ")));
}

// Both IDs must match in the same detail row, since a resource ID comes from the unit's own model
// and another unit may use the same number. The first match ends the search.
KDSRecord rowOf(const KDSModel &bid, int bidNodeID, int jobResourceID)
{
    const KDSTable resources = summary(bid);
    for (int i = 0; i < resources.recordCount(); ++i) {
        const KDSTable details = resources[i].findField(pfnResourceDetail).asTable();
        for (int k = 0; k < details.recordCount(); ++k) {
            if (details[k].asInteger(QStringLiteral("BidNodeID")) == bidNodeID
                && details[k].asInteger(QStringLiteral("ResID")) == jobResourceID)
                return resources[i];
        }
    }
    return KDSRecord();
}

} // namespace DemoResourceRows
