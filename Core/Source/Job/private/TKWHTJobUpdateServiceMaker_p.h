#pragma once

// The contract job reader upgrades an old contract file with the product's contract job update
// service, a class of the upgrade above the job services. The upgrade sets its maker while the
// library loads (TKWUpdateServiceMgrMakers.cpp).

#include "VNOList.h"

#include <memory>

class IPRXContextService;
class IPRXJobDataProvider;
class IVNOServicePluginFacade;
class PRXNewJobUpdateService;

namespace tkwjob {

using HTJobUpdateServiceMaker = std::unique_ptr<PRXNewJobUpdateService> (*)(IPRXContextService *,
                                                                           IPRXJobDataProvider *,
                                                                           VNOList<IVNOServicePluginFacade *> *);
void setHTJobUpdateServiceMaker(HTJobUpdateServiceMaker maker);
/// The maker set; null before.
HTJobUpdateServiceMaker htJobUpdateServiceMaker();

} // namespace tkwjob
