/*
 * Gives the framework's command log its own file name, passed at construction.
 */
#include "TKWHTMultiCommandLog.h"

const QString c_sHTMultiCommandLogName = QStringLiteral("multiCommandHTLog.log");

TKWHTMultiCommandLog::TKWHTMultiCommandLog()
    : PRXMultiCommandLog(c_sHTMultiCommandLogName)
{
}

TKWHTMultiCommandLog::~TKWHTMultiCommandLog() = default;
