// The upgrade hands the readers below it the update services they upgrade old files with, while the
// library loads, before any reader can be made: the bid project reader's update service manager and
// the contract job reader's update service.

#include "TKWHTJobUpdateServiceMaker_p.h"
#include "TKWJobHTUpdateService.h"
#include "TKWUpdateServiceMgr.h"
#include "TKWUpdateServiceMgrMaker_p.h"

namespace {

bool registerUpgradeMakers()
{
    tkwbid::setUpdateServiceMgrMaker([](IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                                        IPRXDataProvider *provider) -> PRXUpdateServiceMgr * {
        return new TKWUpdateServiceMgr(context, plugins, provider);
    });
    tkwjob::setHTJobUpdateServiceMaker([](IPRXContextService *context, IPRXJobDataProvider *provider,
                                          VNOList<IVNOServicePluginFacade *> *plugins)
                                           -> std::unique_ptr<PRXNewJobUpdateService> {
        return std::make_unique<TKWJobHTUpdateService>(context, provider, plugins);
    });
    return true;
}

const bool c_upgradeMakersRegistered = registerUpgradeMakers();

} // namespace
