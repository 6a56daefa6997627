/*
 * Records its three inputs in the platform trace, then answers a table with the summary's schema
 * and names but no rows.
 */
#include "NEBTKWTranslationSummary.h"

#include "KDSDatabase.h"
#include "KDSModel.h"
#include "PlatformTrace.h"

NEBTKWTranslationSummary::NEBTKWTranslationSummary(const KDSTable &summary, const QString &secondRegionText,
                                                   const QString &regionName, bool)
    : m_summary(summary)
    , m_secondRegionText(secondRegionText)
    , m_regionName(regionName)
{
}

KDSTable NEBTKWTranslationSummary::createTKWSummary()
{
    PlatformTrace::record(QStringLiteral("NEBTKWTranslationSummary::createTKWSummary(%1, %2, %3)")
                              .arg(m_summary.fullName(), m_secondRegionText, m_regionName));
    // The result lives in a new model of its own, so rows added to it do not reach the summary's
    // model.
    KDSModel scratch = KDSModel::create();
    return scratch.addDatabase(QStringLiteral("Translation")).addTable(m_summary.schema(), m_summary.nameSpace(), m_summary.name());
}
