/*
 * Sets up an install folder for a test and points the process-wide root of PRXInstallPathUtils at
 * it. The path methods ask PRXInstallPathUtils on each call, so they follow whatever root is set
 * at that moment. The write methods save a model below one of these folders.
 */
#include "TestInstall.h"

#include "PRXInstallPathUtils.h"
#include "VNOFileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace tkwtest {

namespace {

QString writeModel(const QString &folder, const QString &relativeName, const KDSModel &model)
{
    // The name is joined on directly, so folder has to end with a separator.
    const QString path = folder + normalizePath(relativeName);
    // The relative name may hold subfolders that do not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    model.saveToFile(path);
    return path;
}

} // namespace

TestInstall::TestInstall(const QString &root, const QString &regionName, const QString &secondText)
    : m_root(includeTrailingPathDelimiter(root))
    , m_regionName(regionName)
    , m_secondText(secondText)
{
    // Must come before the loop, because the folder paths are derived from this root.
    PRXInstallPathUtils::setInstallRoot(m_root);
    for (const QString &folder : {regionKDSPath(), coreKDSPath(), coreKDFPath()})
        QDir().mkpath(folder);
}

TestInstall::~TestInstall()
{
    // Resets the root and does not restore an earlier one, so the lifetimes of two objects should
    // not overlap.
    PRXInstallPathUtils::setInstallRoot(QString());
}

QString TestInstall::regionPath() const { return PRXInstallPathUtils::getYFMRegionPath(m_regionName, m_secondText); }
QString TestInstall::regionKDSPath() const { return PRXInstallPathUtils::getYFMRegionKDSPath(m_regionName, m_secondText); }
QString TestInstall::coreKDSPath() const { return PRXInstallPathUtils::getYFMCoreKDSPath(); }
QString TestInstall::coreKDFPath() const { return PRXInstallPathUtils::getYFMCoreKDFPath(); }

QString TestInstall::writeRegionModel(const QString &relativeName, const KDSModel &model) const
{
    return writeModel(regionKDSPath(), relativeName, model);
}

QString TestInstall::writeCoreModel(const QString &relativeName, const KDSModel &model) const
{
    return writeModel(coreKDSPath(), relativeName, model);
}

} // namespace tkwtest
