/*
 * Default hook before an update; it only leaves a trace line.
 */
#include "TKWAndNEBBeforeUpdatePlugin.h"

#include "PlatformTrace.h"

void TKWAndNEBBeforeUpdatePlugin::doBeforeUpdate(IPRXDataProvider *, KDSModel oldModel, KDSModel newModel, int version)
{
    // The text holds both models and the version; the data provider is ignored and does not
    // appear.
    PlatformTrace::record(QStringLiteral("TKWAndNEBBeforeUpdatePlugin::doBeforeUpdate(%1, %2, %3)")
                              .arg(PlatformTrace::modelText(oldModel), PlatformTrace::modelText(newModel),
                                   QString::number(version)));
}
