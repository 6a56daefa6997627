/*
 * Records the given text in the platform trace, leaving the text unchanged.
 */
#include "PRXServiceKDSEngineLoader.h"

#include "PlatformTrace.h"

PRXServiceKDSEngineLoader::~PRXServiceKDSEngineLoader() = default;

void PRXServiceKDSEngineLoader::initEngine(QString &text)
{
    PlatformTrace::record(QStringLiteral("PRXServiceKDSEngineLoader::initEngine(%1)").arg(text));
}
