/*
 * Copies a folder tree file by file; a failure stops the walk and leaves the files copied so far
 * in place.
 */
#include "FolderCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tkwtest {

bool copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    // Only files are listed, so a folder without files below it is not recreated.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // With from "a" and to "t", the file "a/b/c.txt" goes to "t/b/c.txt".
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace tkwtest
