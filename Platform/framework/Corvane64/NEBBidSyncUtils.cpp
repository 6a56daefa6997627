/*
 * Sorts by whichever of the two key fields the schema has, CostTypeNo before Code, and leaves the
 * order alone when it has neither.
 */
#include "NEBBidSyncUtils.h"

#include "KDSTableSchema.h"

#include <QStringList>

void NEBBidSyncUtils::sortResourceTable(KDSTable resources, bool)
{
    if (resources.isNull())
        return;
    QStringList keys;
    for (const QString &field : {QStringLiteral("CostTypeNo"), QStringLiteral("Code")}) {
        if (resources.schema().indexOf(field) >= 0)
            keys << field;
    }
    if (!keys.isEmpty())
        resources.sort(keys.join(QLatin1Char(';')));
}
