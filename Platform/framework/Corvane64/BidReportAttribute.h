#pragma once

#include "KDSModel.h"

#include <QString>

/// What a bid node's reports are imported with.
struct BidReportAttribute
{
    QString contextText;         ///< the host's text for imported reports
    KDSModel model;              ///< the bid model
    int nodeID = -1;
    int singleReportMode = 0;
    QString estiStyleName;
    QString classificationID;
    QString normDBSeriesID;
    int unitFlag = 0;            ///< 1 for a grouping node
    bool isCompleteRate = false;
    QString configText;
    int bidInfoValue = 1;
    int jobTplType = -1;
};
