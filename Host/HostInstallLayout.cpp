/*
 * Looks at the disk on each call and falls back to a path fixed at build time when the preferred
 * place holds nothing.
 */
#include "HostInstallLayout.h"

#include <QDir>
#include <QFileInfo>

HostInstallLayout::HostInstallLayout(const QString &programFolder)
    : m_programFolder(programFolder)
{
}

QString HostInstallLayout::pluginFile() const
{
    const QString name = QStringLiteral(TKW_HOST_PLUGIN_FILE_NAME);
    const QString beside = QDir(m_programFolder).filePath(name);
    if (QFileInfo(beside).isFile())
        return beside;
    // cleanPath folds any ".." in the configured folder, so messages show a plain path.
    return QDir::cleanPath(m_programFolder + QStringLiteral("/" TKW_HOST_INSTALLED_PLUGIN_DIR "/") + name);
}

QString HostInstallLayout::installRoot() const
{
    const QString installed = QDir::cleanPath(m_programFolder + QStringLiteral("/" TKW_HOST_INSTALLED_DATA_DIR));
    return QFileInfo(installed).isDir() ? installed : QStringLiteral(TKW_HOST_DEFAULT_DATA_DIR);
}
