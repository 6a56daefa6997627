#pragma once

// The bid project reader upgrades an old project through the product's update service manager, a
// class of the upgrade above the bid services. The upgrade sets its maker while the library loads
// (TKWUpdateServiceMgrMakers.cpp).

#include "VNOList.h"

class IPRXContextService;
class IPRXDataProvider;
class IVNOServicePluginFacade;
class PRXUpdateServiceMgr;

namespace tkwbid {

/// The caller owns what the maker answers.
using UpdateServiceMgrMaker = PRXUpdateServiceMgr *(*)(IPRXContextService *, VNOList<IVNOServicePluginFacade *> *,
                                                       IPRXDataProvider *);
void setUpdateServiceMgrMaker(UpdateServiceMgrMaker maker);
/// The maker set; null before.
UpdateServiceMgrMaker updateServiceMgrMaker();

} // namespace tkwbid
