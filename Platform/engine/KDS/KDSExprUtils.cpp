/*
 * Doubles the inner quotes first, so the enclosing pair stays single.
 */
#include "KDSExprUtils.h"

QString KDSExprUtils::quotedText(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
