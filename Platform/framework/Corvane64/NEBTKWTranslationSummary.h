#pragma once

#include "prx_export.h"

#include "KDSTable.h"

#include <QString>

/// Translates a pricing summary table into the measurement summary rows of a region.
class PRX_EXPORT NEBTKWTranslationSummary
{
public:
    NEBTKWTranslationSummary(const KDSTable &summary, const QString &secondRegionText, const QString &regionName, bool);
    /// A detached table with the summary's schema holding the rows to add; empty unless a region adds
    /// rows (the call is recorded in the platform trace).
    KDSTable createTKWSummary();

private:
    KDSTable m_summary;
    QString m_secondRegionText;
    QString m_regionName;
};
