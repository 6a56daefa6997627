#pragma once

#include "IPRXContextService.h"

/// The host's context service: the two region texts that pick the install root's region folder
/// (Region/<region>/<edition>/). The host installs no norm database.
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
    IPRXNormDBInfo *findNormDB(int) override { return nullptr; }
    QString getReportName() override { return QStringLiteral("tkwhost"); }
    QString getReportContextText() override { return QString(); }

private:
    QString m_region;
    QString m_edition;
};
