/*
 * Resolves the region and edition folders of an install root and loads the norm databases listed
 * there. The region has to be settled first, because the edition is looked up inside it, and both
 * together give the path of the ini file. Lookups afterwards use the map alone and do not read the
 * disk again.
 */
#include "HostContextService.h"

#include "HostException.h"

#include "IPRXNormDBInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// A wanted name that does not exist throws instead of falling back to the first folder, so a
// mistyped region is reported and not replaced by another one.
QString folderOrFirst(const QString &parent, const QString &wanted, const char *what)
{
    const QDir dir(parent);
    if (!wanted.isEmpty()) {
        if (!dir.exists(wanted))
            throw HostException(QStringLiteral("the install root has no %1 folder \"%2\" in \"%3\"")
                                    .arg(QString::fromLatin1(what), wanted, dir.absolutePath()));
        return wanted;
    }
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (folders.isEmpty())
        throw HostException(QStringLiteral("the install root has no %1 folder in \"%2\"").arg(QString::fromLatin1(what), dir.absolutePath()));
    return folders.first();
}

} // namespace

class HostContextService::NormDB : public IPRXNormDBInfo
{
public:
    NormDB(int id, const QString &name) : m_id(id), m_name(name) {}
    int getNormDBID() override { return m_id; }
    QString getNormDBName() override { return m_name; }

private:
    int m_id;
    QString m_name;
};

HostContextService::HostContextService(const QString &region, const QString &edition)
    : m_region(region)
    , m_edition(edition)
{
}

HostContextService HostContextService::fromInstallRoot(const QString &installRoot, const QString &region,
                                                       const QString &edition)
{
    const QString regions = installRoot + QStringLiteral("/Region");
    const QString foundRegion = folderOrFirst(regions, region, "region");
    const QString foundEdition = folderOrFirst(regions + QLatin1Char('/') + foundRegion, edition, "edition");
    HostContextService context(foundRegion, foundEdition);
    const QString normDBs = regions + QLatin1Char('/') + foundRegion + QLatin1Char('/') + foundEdition
                            + QStringLiteral("/Config/NormDB.ini");
    if (QFileInfo::exists(normDBs)) {
        QSettings ini(normDBs, QSettings::IniFormat);
        // Has to come before the first access to the data: QSettings otherwise reads ini files as
        // Latin-1, which garbles names outside it.
        ini.setIniCodec("UTF-8");
        ini.beginGroup(QStringLiteral("NormDB"));
        const QStringList keys = ini.childKeys();
        for (const QString &key : keys) {
            bool isNumber = false;
            const int id = key.toInt(&isNumber);
            // Keys that are not whole numbers are skipped: "12=Name" is stored under id 12,
            // "x12=Name" is not stored.
            if (isNumber)
                context.m_normDBs.insert(id, std::make_shared<NormDB>(id, ini.value(key).toString()));
        }
    }
    return context;
}

IPRXNormDBInfo *HostContextService::findNormDB(int normDBID)
{
    // An unknown id yields an empty shared_ptr and so null. The map keeps ownership; callers must
    // not delete the result.
    return m_normDBs.value(normDBID).get();
}
