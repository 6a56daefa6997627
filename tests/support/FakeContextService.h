#pragma once

#include "FakeNormDB.h"
#include "IPRXContextService.h"

#include <QMap>

#include <memory>

namespace tkwtest {

/// The host's context service as the tests set it up: region texts, report texts and a registry of
/// installed norm databases.
class FakeContextService : public IPRXContextService
{
public:
    explicit FakeContextService(const QString &regionName = QStringLiteral("TestRegion"),
                                const QString &secondText = QStringLiteral("Edition"));

    QString getRegionName() override { return m_regionName; }
    QString getRegionSecondText() override { return m_secondText; }
    IPRXNormDBInfo *findNormDB(int normDBID) override;
    QString getReportName() override { return m_reportName; }
    QString getReportContextText() override { return m_reportContextText; }

    void setRegionTexts(const QString &regionName, const QString &secondText);
    void setReportTexts(const QString &reportName, const QString &contextText);
    void installNormDB(int normDBID, const QString &name);

private:
    QString m_regionName;
    QString m_secondText;
    QString m_reportName = QStringLiteral("TestReports");
    QString m_reportContextText = QStringLiteral("TestReportContext");
    QMap<int, std::shared_ptr<FakeNormDB>> m_normDBs;
};

} // namespace tkwtest
