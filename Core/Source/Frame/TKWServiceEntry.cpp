#include "TKWServiceEntry.h"

#include "KDSEngine.h"
#include "TKWLogCategories_p.h"
#include "TKWServiceFacade.h"
#include "TKWServiceKDSEngineLoader.h"

ITKWServiceFacade *getYFMServiceFacade(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
{
    qCDebug(tkwLog, "service facade for %d region plug-ins", plugins ? plugins->size() : 0);
    return new TKWServiceFacade(context, plugins);
}

void initEngine(QString &text)
{
    // the framework loader's own operation, not the override, which would start the data engine twice
    TKWServiceKDSEngineLoader loader;
    loader.PRXServiceKDSEngineLoader::initEngine(text);
    kds::initEngine(text);
    qCDebug(tkwLog, "engine started");
}
