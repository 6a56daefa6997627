/*
 * Defines a shared grid identifier whose text equals its own name.
 */
#include "TKWBidFrameURLUtils.h"

const QString TKWBidFrameURLUtils::PreviewCostAnalysisGridFrame = QStringLiteral("PreviewCostAnalysisGridFrame");
