/*
 * Default hook before an update during load; it only leaves a trace line.
 */
#include "TKWAndNEBBeforeUpdateInLoadPlugin.h"

#include "PlatformTrace.h"

void TKWAndNEBBeforeUpdateInLoadPlugin::doBeforeUpdateInload(IPRXDataProvider *, KDSModel oldModel, KDSModel newModel, int version)
{
    // The version is turned into a string because this form of arg() takes strings only.
    PlatformTrace::record(QStringLiteral("TKWAndNEBBeforeUpdateInLoadPlugin::doBeforeUpdateInload(%1, %2, %3)")
                              .arg(PlatformTrace::modelText(oldModel), PlatformTrace::modelText(newModel),
                                   QString::number(version)));
}
