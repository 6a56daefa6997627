/*
 * Gives the framework's upgrade manager the product's own service for upgrading a bid.
 */
#include "TKWUpdateServiceMgr.h"

#include "IPRXBidDataProvider.h"
#include "TKWBidUpdateService.h"

TKWUpdateServiceMgr::TKWUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                                         IPRXDataProvider *provider)
    : PRXUpdateServiceMgr(context, plugins, provider)
{
}

TKWUpdateServiceMgr::~TKWUpdateServiceMgr() = default;

IPRXUpdateService *TKWUpdateServiceMgr::createBidUpdateService()
{
    // The manager accepts any data provider, so the cast checks for a bid's; with another kind, or
    // null, no service is made.
    IPRXBidDataProvider *provider = dynamic_cast<IPRXBidDataProvider *>(getDataProvider());
    if (!provider)
        return nullptr;
    return new TKWBidUpdateService(getContextService(), provider, getServicePluginList());
}
