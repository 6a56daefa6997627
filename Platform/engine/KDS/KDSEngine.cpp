#include "KDSEngine.h"

#include <QVariantList>

namespace kds {

QString initEngine(const QString &text)
{
    Q_UNUSED(text)
    return engineVersion();
}

QString engineVersion()
{
    return QStringLiteral("KDS 1.0");
}

} // namespace kds

QVariant varArrayOf(std::initializer_list<QVariant> values)
{
    return QVariant(QVariantList(values));
}
