/*
 * Default hook after a function-data update during load; it only leaves a trace line.
 */
#include "TKWAndNEBAfterUpdateFuncDataInLoadPlugin.h"

#include "PlatformTrace.h"

void TKWAndNEBAfterUpdateFuncDataInLoadPlugin::doAfterUpdateFuncDataInload(IPRXDataProvider *, KDSModel oldModel, KDSModel newModel, int version)
{
    // The arg() call with three strings fills them in one pass, so a "%2" inside a model's text
    // stays as it is.
    PlatformTrace::record(QStringLiteral("TKWAndNEBAfterUpdateFuncDataInLoadPlugin::doAfterUpdateFuncDataInload(%1, %2, %3)")
                              .arg(PlatformTrace::modelText(oldModel), PlatformTrace::modelText(newModel),
                                   QString::number(version)));
}
