/*
 * Picks the project's first KDS file by name and reads its version, turning a KDSException into an
 * empty text.
 */
#include "PRXFileUtils.h"

#include "KDSException.h"
#include "KDSModelFile.h"

#include <QDir>

QString PRXFileUtils::getProjVersionInfo(const QString &workPath)
{
    // QDir would take an empty path for the current directory.
    if (workPath.isEmpty())
        return QString();
    const QDir folder(QString(workPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QStringList files = folder.entryList({QStringLiteral("*.KDS")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return QString();
    try {
        return KDSModelFile::readVersion(folder.filePath(files.first()));
    } catch (const KDSException &) {
        return QString();
    }
}
