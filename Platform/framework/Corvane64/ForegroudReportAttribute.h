#pragma once

#include "KDSModel.h"

#include <QString>

/// What a job's reports are imported with (for a job node of a bid, or for the open job).
struct ForegroudReportAttribute
{
    QString contextText;         ///< the host's text for imported reports
    KDSModel model;
    int nodeID = -1;
    int jobInfoValue1 = 0;
    int jobInfoValue2 = 0;
    QString jobInfoText;
    QString firstJobInfoNumber;
    QString secondJobInfoNumber;
    int jobInfoInteger = 0;
    int singleReportMode = 0;
    QString estiStyleName;
    QString jobContextText;
    QString normDBSeriesID;
    QString classificationID;
    QString normDBID;
    QString productName;
    QString templateName;
    bool isCompleteRate = false;
    int rateType = -1;
    int jobTplType = -1;
    bool hasReports = false;
};
