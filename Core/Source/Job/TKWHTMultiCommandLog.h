#pragma once

#include "PRXMultiCommandLog.h"
#include "TKWService_export.h"

/// The file name of a contract job's command log, apart from the measurement job's.
TKW_EXPORT extern const QString c_sHTMultiCommandLogName;

/// The command log of a contract job: the framework's log on a file name of its own
/// ("multiCommandHTLog.log"), so that the contract job's steps never mix with the measurement job's.
class TKW_EXPORT TKWHTMultiCommandLog : public PRXMultiCommandLog
{
public:
    TKWHTMultiCommandLog();
    ~TKWHTMultiCommandLog() override;
};
