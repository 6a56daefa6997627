#include "TKWServiceEntry.h"

#include "KDSEngine.h"
#include "TKWServiceFacade.h"
#include "TKWServiceKDSEngineLoader.h"

ITKWServiceFacade *getYFMServiceFacade(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
{
    return new TKWServiceFacade(context, plugins);
}

void initEngine(QString &text)
{
    // the framework loader's own operation, not the override, which would start the data engine twice
    TKWServiceKDSEngineLoader loader;
    loader.PRXServiceKDSEngineLoader::initEngine(text);
    kds::initEngine(text);
}
