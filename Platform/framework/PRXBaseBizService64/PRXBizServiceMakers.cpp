/*
 * Holds the one shared set of makers, created on first use, and reports an absent maker by
 * throwing.
 */
#include "PRXBizServiceMakers_p.h"

#include "PRXException.h"

PRXBizServiceMakers &PRXBizServiceMakers::instance()
{
    static PRXBizServiceMakers makers;
    return makers;
}

void PRXBizServiceMakers::missing(const char *name)
{
    throw PRXException(QStringLiteral("The framework was built without a maker of %1").arg(QLatin1String(name)), -1);
}
