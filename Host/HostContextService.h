#pragma once

#include "IPRXContextService.h"

#include <QMap>

#include <memory>

/// The host's context service: the two region texts that pick the install root's region folder
/// (Region/<region>/<edition>/), and the norm databases installed there: the region folder's
/// "Config/NormDB.ini" lists them in its section [NormDB] as "<id>=<name>" (none without the file).
class HostContextService : public IPRXContextService
{
public:
    HostContextService(const QString &region, const QString &edition);

    /// The region and edition of the install root: the given texts, or where one is empty, the first
    /// folder (by name) that the install root holds at that place. Throws HostException when there is
    /// none.
    static HostContextService fromInstallRoot(const QString &installRoot, const QString &region,
                                              const QString &edition);

    QString getRegionName() override { return m_region; }
    QString getRegionSecondText() override { return m_edition; }
    /// Null when the region installs no norm database of that id.
    IPRXNormDBInfo *findNormDB(int normDBID) override;
    QString getReportName() override { return QStringLiteral("tkwhost"); }
    QString getReportContextText() override { return QString(); }

private:
    class NormDB;
    QString m_region;
    QString m_edition;
    QMap<int, std::shared_ptr<NormDB>> m_normDBs;
};
