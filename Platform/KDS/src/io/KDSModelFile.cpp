/*
 * Both calls refuse with a KDSException that names the path, so no model is written or returned.
 */
#include "KDSModel.h"

#include "KDSException.h"

void KDSModel::saveToFile(const QString &path, bool, bool) const
{
    throw KDSException(QStringLiteral("saving \"%1\" is not built yet").arg(path));
}

KDSModel KDSModel::loadFromFile(const QString &path)
{
    throw KDSException(QStringLiteral("loading \"%1\" is not built yet").arg(path));
}
