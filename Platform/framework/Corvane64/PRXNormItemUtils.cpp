/*
 * Brings a quantity expression that mentions QDL into one spelling, unless an installed hook takes
 * over the whole job.
 */
#include "PRXNormItemUtils.h"

#include "PlatformHooks.h"

bool PRXNormItemUtils::newExpression(const QString &oldExpression, QString &newExpression)
{
    const auto &hook = PlatformHooks::instance().newExpression;
    if (hook)
        return hook(oldExpression, newExpression);
    if (!oldExpression.contains(QLatin1String("QDL"), Qt::CaseInsensitive))
        return false;
    QString result = oldExpression;
    result.remove(QLatin1Char(' '));
    // The search ignores case but the replacement is upper case: "qdl * 2" ends as "QDL*2".
    result.replace(QLatin1String("QDL"), QLatin1String("QDL"), Qt::CaseInsensitive);
    newExpression = result;
    return true;
}
