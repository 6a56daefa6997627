/*
 * Starts the framework's services first, then the data engine, which receives the text as the
 * first step left it.
 */
#include "TKWServiceKDSEngineLoader.h"

#include "KDSEngine.h"

void TKWServiceKDSEngineLoader::initEngine(QString &text)
{
    PRXServiceKDSEngineLoader::initEngine(text);
    kds::initEngine(text);
}
