#pragma once

#include "prx_export.h"

#include <QString>

/// Identifiers of the bid frames' grids.
class PRX_EXPORT TKWBidFrameURLUtils
{
public:
    static const QString PreviewCostAnalysisGridFrame;
};
