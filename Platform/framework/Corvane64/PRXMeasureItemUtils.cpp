/*
 * Answers yes/no questions about a bill, letting an installed platform hook decide first and
 * otherwise defaulting to true.
 */
#include "PRXMeasureItemUtils.h"

#include "KDSField.h"
#include "PlatformHooks.h"

bool PRXMeasureItemUtils::isQuantifiableBill(const KDSRecord &bill)
{
    const auto &hook = PlatformHooks::instance().isQuantifiableBill;
    if (hook)
        return hook(bill);
    const KDSField field = bill.findField(QStringLiteral("IsQuantifiableBill"));
    // A null value counts as true too; only a stored false excludes the bill.
    return !field.isValid() || field.isNull() || field.asBoolean();
}

bool PRXMeasureItemUtils::isMesNormMeasureItem(const KDSRecord &bill)
{
    const auto &hook = PlatformHooks::instance().isMesNormMeasureItem;
    return hook ? hook(bill) : true;
}
