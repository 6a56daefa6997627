#include "HostContextService.h"

#include "HostException.h"

#include <QDir>

namespace {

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
    return HostContextService(foundRegion, folderOrFirst(regions + QLatin1Char('/') + foundRegion, edition, "edition"));
}
