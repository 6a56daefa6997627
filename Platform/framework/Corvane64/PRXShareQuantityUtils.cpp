/*
 * Supplies a unit factor that is never zero, so that callers can divide by it.
 */
#include "PRXShareQuantityUtils.h"

#include "KDSField.h"

double PRXShareQuantityUtils::getUnitFactor(const KDSRecord &record)
{
    const KDSField factor = record.findField(QStringLiteral("UnitFactor"));
    if (!factor.isValid() || factor.isNull() || factor.asFloat() == 0.0)
        return 1.0;
    return factor.asFloat();
}
