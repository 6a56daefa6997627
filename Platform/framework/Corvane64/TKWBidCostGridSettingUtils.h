#pragma once

#include "KDSRecord.h"
#include "prx_export.h"

#include <QVariant>

class KDSGridSetting;

/// The period columns of the bid cost grid.
class PRX_EXPORT TKWBidCostGridSettingUtils
{
public:
    /// Starts a new set of dynamic columns; recorded in the platform trace.
    static void initDynamicCol(const QVariant &value);
    /// Adds the column of the period's amounts, "CurPeriodAmount" titled "第%1期"; recorded in the trace.
    static void buildDynamicCols(KDSGridSetting *gridSetting, int period);
    /// Recorded in the platform trace.
    static void refreshColtitle(const KDSRecord &jlOption, KDSGridSetting *gridSetting);
};
