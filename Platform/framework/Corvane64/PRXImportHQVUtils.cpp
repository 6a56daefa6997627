/*
 * Records the model's text and the flag, as true or false, in the platform trace.
 */
#include "PRXImportHQVUtils.h"

#include "PlatformTrace.h"

void PRXImportHQVUtils::clearProjHQVData(const KDSModel &model, bool flag)
{
    PlatformTrace::record(QStringLiteral("PRXImportHQVUtils::clearProjHQVData(%1, %2)")
                              .arg(PlatformTrace::modelText(model), flag ? QStringLiteral("true") : QStringLiteral("false")));
}
