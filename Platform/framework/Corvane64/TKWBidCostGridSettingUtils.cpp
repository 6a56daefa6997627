/*
 * Static helpers for the period columns of a grid. Each call leaves a line in the platform trace,
 * and only buildDynamicCols goes on to change the grid.
 */
#include "TKWBidCostGridSettingUtils.h"

#include "KDSGridSetting.h"
#include "PlatformTrace.h"

void TKWBidCostGridSettingUtils::initDynamicCol(const QVariant &value)
{
    PlatformTrace::record(QStringLiteral("TKWBidCostGridSettingUtils::initDynamicCol(%1)").arg(value.toString()));
}

void TKWBidCostGridSettingUtils::buildDynamicCols(KDSGridSetting *gridSetting, int period)
{
    PlatformTrace::record(QStringLiteral("TKWBidCostGridSettingUtils::buildDynamicCols(%1)").arg(period));
    // A null grid still leaves its trace line. Period 3 gives the title "第3期", while the field
    // name is the same for every period.
    if (gridSetting)
        gridSetting->addColumn(QStringLiteral("CurPeriodAmount"), QStringLiteral("第%1期").arg(period));
}

void TKWBidCostGridSettingUtils::refreshColtitle(const KDSRecord &jlOption, KDSGridSetting *)
{
    PlatformTrace::record(QStringLiteral("TKWBidCostGridSettingUtils::refreshColtitle(%1)")
                              .arg(jlOption.isNull() ? QStringLiteral("null") : QStringLiteral("JL_Option")));
}
