#pragma once

#include "prx_export.h"

#include <QString>

class KDSGridSetting;

/// The columns a grid drops in a single-report mode.
class PRX_EXPORT TKWCommonSingleReportModeSetting
{
public:
    /// Recorded in the platform trace with the frame and the mode; the columns stay.
    static void delCommonCols(KDSGridSetting *gridSetting, const QString &frame, int mode);
};
