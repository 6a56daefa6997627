/*
 * Logs the given text with the engine's version and answers that version, and packs several values
 * into one QVariant holding a list.
 */
#include "KDSEngine.h"

#include "core/KDSLogCategories_p.h"

#include <QVariantList>

namespace kds {

QString initEngine(const QString &text)
{
    qCDebug(kdsp::kdsLog, "engine %s started for \"%s\"", qUtf8Printable(engineVersion()), qUtf8Printable(text));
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
