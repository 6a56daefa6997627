#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"

#include <QString>

/// How the demo shows a row of the bid's resource summary: what the user reads in the summary grid
/// and, per unit the resource came from, that unit's market rate of the current period.
namespace DemoResourceRows {

/// The bid's resource summary (its Resource table); throws HostException when the bid has none.
KDSTable summary(const KDSModel &bid);
/// Two lines, each starting with the indent: code, description and spec, unit, the contract side and
/// the market, budget and contract rates; then the units it came from, in the summary's order, each
/// with its market rate of the current period.
QString rowText(const KDSModel &bid, const KDSRecord &bidResource, const QString &indent);
/// The row of the summary that the job resource of the unit is merged into; null when there is none.
KDSRecord rowOf(const KDSModel &bid, int bidNodeID, int jobResourceID);
/// The amount as the demo prints it: two decimals, thousands separated.
QString amountText(double amount);

} // namespace DemoResourceRows
