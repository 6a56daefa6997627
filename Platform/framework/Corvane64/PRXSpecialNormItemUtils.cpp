/*
 * Answers questions about bills, norm items and resources by asking the matching function in
 * PlatformHooks. The hook is looked up on every call, so one that is set or reset takes effect at
 * the next call. An unset hook is an empty std::function, which would throw when called, hence the
 * test before each use.
 */
#include "PRXSpecialNormItemUtils.h"

#include "PlatformHooks.h"

bool PRXSpecialNormItemUtils::isSpecialBillItem(const KDSRecord &bill, const KDSIndexFile &normItemIndex)
{
    const auto &hook = PlatformHooks::instance().isSpecialBillItem;
    return hook ? hook(bill, normItemIndex) : false;
}

bool PRXSpecialNormItemUtils::isBQContainsCZYSGRHJ(const KDSRecord &bill)
{
    const auto &hook = PlatformHooks::instance().isBQContainsCZYSGRHJ;
    return hook ? hook(bill) : false;
}

bool PRXSpecialNormItemUtils::isNormEidtUnitExpr(const KDSRecord &record)
{
    const auto &hook = PlatformHooks::instance().isNormEidtUnitExpr;
    return hook ? hook(record) : false;
}

QString PRXSpecialNormItemUtils::getEidtUnitString(const KDSRecord &record)
{
    const auto &hook = PlatformHooks::instance().getEidtUnitString;
    return hook ? hook(record) : QString();
}

bool PRXSpecialNormItemUtils::isSpecialNormItemRes(const KDSRecord &resource)
{
    const auto &hook = PlatformHooks::instance().isSpecialNormItemRes;
    return hook ? hook(resource) : false;
}

// The unnamed flag does not reach the hook and has no influence on the answer.
bool PRXSpecialNormItemUtils::isSpecialNormItemItem(const KDSRecord &normItem, bool)
{
    const auto &hook = PlatformHooks::instance().isSpecialNormItemItem;
    return hook ? hook(normItem) : false;
}
