#pragma once

#include "KDSModel.h"

#include <QString>

namespace tkwtest {

/// A small install root in a folder of the test (normally a QTemporaryDir): the region folder of
/// the two region texts with its data-template folder, and the core folders. It becomes the
/// install root of PRXInstallPathUtils for the lifetime of the object.
class TestInstall
{
public:
    TestInstall(const QString &root, const QString &regionName, const QString &secondText);
    ~TestInstall();
    TestInstall(const TestInstall &) = delete;
    TestInstall &operator=(const TestInstall &) = delete;

    QString root() const { return m_root; }
    QString regionPath() const;
    QString regionKDSPath() const;
    QString coreKDSPath() const;
    QString coreKDFPath() const;

    /// Writes a model below the region's data-template folder (relative name; "\" allowed) and answers
    /// its path. Throws KDSException when the model cannot be saved.
    QString writeRegionModel(const QString &relativeName, const KDSModel &model) const;
    QString writeCoreModel(const QString &relativeName, const KDSModel &model) const;

private:
    QString m_root;
    QString m_regionName;
    QString m_secondText;
};

} // namespace tkwtest
