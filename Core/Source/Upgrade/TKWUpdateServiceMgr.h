#pragma once

#include "PRXUpdateServiceMgr.h"
#include "TKWService_export.h"

/// The update service manager the product's bid project reader makes: the framework runs the
/// upgrade of an old bid project through it, with a TKWBidUpdateService for the bid.
class TKW_EXPORT TKWUpdateServiceMgr : public PRXUpdateServiceMgr
{
public:
    TKWUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                        IPRXDataProvider *provider);
    ~TKWUpdateServiceMgr() override;

    /// A new TKWBidUpdateService when the data provider is a bid's, else null; the caller owns it.
    IPRXUpdateService *createBidUpdateService() override;
};
