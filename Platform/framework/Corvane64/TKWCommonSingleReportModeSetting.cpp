/*
 * Records the frame and mode in the platform trace; the grid argument is not used.
 */
#include "TKWCommonSingleReportModeSetting.h"

#include "PlatformTrace.h"

void TKWCommonSingleReportModeSetting::delCommonCols(KDSGridSetting *, const QString &frame, int mode)
{
    PlatformTrace::record(QStringLiteral("TKWCommonSingleReportModeSetting::delCommonCols(%1, %2)").arg(frame, QString::number(mode)));
}
