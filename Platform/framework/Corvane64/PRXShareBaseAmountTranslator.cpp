/*
 * Notes each call in the platform trace, with the table's full name and the limit.
 */
#include "PRXShareBaseAmountTranslator.h"

#include "PlatformTrace.h"

void PRXShareBaseAmountTranslator::translateToRemark(const KDSTable &summary, int limit)
{
    PlatformTrace::record(QStringLiteral("PRXShareBaseAmountTranslator::translateToRemark(%1, %2)").arg(summary.fullName(), QString::number(limit)));
}
