/*
 * Derives matching codes for resources and answers questions about them. Where a hook exists it is
 * looked up at each call, so one installed later takes effect from the next call.
 */
#include "PRXResourceUtils.h"

#include "KDSField.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"

QString PRXResourceUtils::getRootCode(const QString &code)
{
    const int hash = code.indexOf(QLatin1Char('#'));
    // Without a "#" the whole code is kept; a code that starts with "#" gives an empty text.
    return (hash < 0 ? code : code.left(hash)).trimmed();
}

bool PRXResourceUtils::isMixResLMMDetailUsed(const KDSRecord &resource)
{
    const auto &hook = PlatformHooks::instance().isMixResLMMDetailUsed;
    return hook ? hook(resource) : true;
}

bool PRXResourceUtils::isPercentResource(const KDSRecord &resource)
{
    const KDSField field = resource.findField(QStringLiteral("IsPercentRes"));
    // Validity is tested first because a table without the field yields an invalid one, which must
    // not be read.
    return field.isValid() && field.asBoolean();
}

void PRXResourceUtils::initAdjustRes(const KDSTable &resources, const QString &field)
{
    PlatformTrace::record(QStringLiteral("PRXResourceUtils::initAdjustRes(%1, %2)").arg(resources.fullName(), field));
}

void PRXResourceUtils::initAdjustResRecord(const KDSRecord &resource, const QString &field)
{
    PlatformTrace::record(QStringLiteral("PRXResourceUtils::initAdjustResRecord(%1, %2)").arg(QString::number(resource.id()), field));
}

QStringList PRXResourceUtils::collectCorrelations(const KDSTableSchema &schema)
{
    const auto &hook = PlatformHooks::instance().collectCorrelations;
    return hook ? hook(schema) : QStringList();
}
