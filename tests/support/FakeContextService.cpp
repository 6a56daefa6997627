/*
 * Keeps the texts and norm databases that a test sets and hands them out through the context
 * interface.
 */
#include "FakeContextService.h"

namespace tkwtest {

FakeContextService::FakeContextService(const QString &regionName, const QString &secondText)
    : m_regionName(regionName)
    , m_secondText(secondText)
{
}

IPRXNormDBInfo *FakeContextService::findNormDB(int normDBID)
{
    // The map keeps ownership. An unknown id gives a null pointer.
    return m_normDBs.value(normDBID).get();
}

void FakeContextService::setRegionTexts(const QString &regionName, const QString &secondText)
{
    m_regionName = regionName;
    m_secondText = secondText;
}

void FakeContextService::setReportTexts(const QString &reportName, const QString &contextText)
{
    m_reportName = reportName;
    m_reportContextText = contextText;
}

void FakeContextService::installNormDB(int normDBID, const QString &name)
{
    // Installing an id again replaces its entry, and pointers handed out for it earlier become
    // invalid.
    m_normDBs.insert(normDBID, std::make_shared<FakeNormDB>(normDBID, name));
}

} // namespace tkwtest
