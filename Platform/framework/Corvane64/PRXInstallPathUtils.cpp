/*
 * Works out the installation's folders and makes temporary ones. Every region and core path is
 * built on installRoot, which is evaluated again at each call, so a changed root affects later
 * calls but not paths already handed out. The override is shared by the whole process and guarded
 * by one mutex.
 */
#include "PRXInstallPathUtils.h"

#include "PRXException.h"
#include "VNOFileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QUuid>

#include <mutex>

namespace {

std::mutex &rootMutex()
{
    // A function-local static is built on first use, so static objects in other source files can
    // call in early.
    static std::mutex mutex;
    return mutex;
}

QString &rootOverride()
{
    static QString root;
    return root;
}


} // namespace

void PRXInstallPathUtils::setInstallRoot(const QString &root)
{
    const std::lock_guard<std::mutex> lock(rootMutex());
    // An empty root clears the override, so installRoot falls back to the environment again.
    rootOverride() = root.isEmpty() ? QString() : includeTrailingPathDelimiter(root);
}

QString PRXInstallPathUtils::installRoot()
{
    {
        // The lock covers the copy of the override into the return value and is released before
        // the environment is read.
        const std::lock_guard<std::mutex> lock(rootMutex());
        if (!rootOverride().isEmpty())
            return rootOverride();
    }
    const QString fromEnvironment = qEnvironmentVariable("TKW_INSTALL_ROOT");
    if (!fromEnvironment.isEmpty())
        return includeTrailingPathDelimiter(fromEnvironment);
    // applicationDirPath needs an application object; before one exists the current directory
    // stands in.
    const QString programDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return includeTrailingPathDelimiter(programDir + QStringLiteral("/data"));
}

QString PRXInstallPathUtils::getYFMRegionPath(const QString &region, const QString &subRegion)
{
    QString path = installRoot() + QStringLiteral("Region/");
    for (const QString &part : {region, subRegion}) {
        // An empty part is skipped, which avoids a doubled separator.
        if (!part.isEmpty())
            path = includeTrailingPathDelimiter(path + part);
    }
    return path;
}

QString PRXInstallPathUtils::getYFMRegionKDSPath(const QString &region, const QString &subRegion)
{
    return getYFMRegionPath(region, subRegion) + QStringLiteral("KDSFiles/");
}

QString PRXInstallPathUtils::getYFMCorePath()
{
    return installRoot() + QStringLiteral("Core/");
}

QString PRXInstallPathUtils::getYFMCoreKDSPath()
{
    return getYFMCorePath() + QStringLiteral("KDSFiles/");
}

QString PRXInstallPathUtils::getYFMCoreKDFPath()
{
    return getYFMCorePath() + QStringLiteral("KDFFiles/");
}

QString PRXInstallPathUtils::getUniqueTempPath()
{
    const QString path = QDir::tempPath() + QStringLiteral("/tkw-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/');
    // mkpath also succeeds for an existing folder, so uniqueness rests on the UUID alone.
    if (!QDir().mkpath(path))
        throw PRXException(QStringLiteral("the temporary folder \"%1\" cannot be made").arg(path), -1);
    return path;
}

qint64 PRXInstallPathUtils::versionStrToInt64(const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    if (version.trimmed().isEmpty() || parts.size() > 4)
        return -1;
    qint64 result = 0;
    for (int i = 0; i < 4; ++i) {
        int value = 0;
        if (i < parts.size()) {
            bool ok = false;
            value = parts.at(i).toInt(&ok);
            if (!ok || value < 0 || value > 9999)
                return -1;
        }
        // Each part takes four decimal digits: "1.2" runs through 1, 10002, 100020000 and ends as
        // 1000200000000. Four parts of 9999 still fit in 64 bits.
        result = result * 10000 + value;
    }
    return result;
}
