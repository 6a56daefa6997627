#pragma once

#include "IPRXContextService.h"
#include "IPRXNormDBInfo.h"

#include <QMap>

#include <memory>

namespace tkwtest {

/// An installed norm database of the fake context service.
class FakeNormDB : public IPRXNormDBInfo
{
public:
    FakeNormDB(int id, const QString &name) : m_id(id), m_name(name) {}
    int getNormDBID() override { return m_id; }
    QString getNormDBName() override { return m_name; }

private:
    int m_id;
    QString m_name;
};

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
