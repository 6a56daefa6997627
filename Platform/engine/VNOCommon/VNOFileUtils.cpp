/*
 * Takes paths apart as plain text after turning each "\" into "/"; only the two existence tests
 * touch the disk.
 */
#include "VNOFileUtils.h"

#include <QFileInfo>

QString normalizePath(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(normalizePath(path));
    return info.exists() && !info.isDir();
}

bool directoryExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(normalizePath(path)).isDir();
}

QString extractFileName(const QString &path)
{
    const QString normalized = normalizePath(path);
    // A bare name has no "/", so lastIndexOf gives -1 and mid(0) keeps the whole name; in
    // extractFilePath the same sum gives left(0), an empty folder.
    return normalized.mid(normalized.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extractFilePath(const QString &path)
{
    const QString normalized = normalizePath(path);
    return normalized.left(normalized.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extractFileExt(const QString &path)
{
    const QString name = extractFileName(path);
    // Searching the name alone keeps dots in folders out: "v1.2/Job1" has no extension, and
    // "a.b.KDS" gives ".KDS".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString extractFileTemplName(const QString &path)
{
    const QString name = extractFileName(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString includeTrailingPathDelimiter(const QString &path)
{
    QString result = normalizePath(path);
    // An empty path becomes "/", so callers must test for empty first.
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}
