// The plug-in layer hands the service bases below it the makers of its default plug-in objects and
// options while the library loads, before any service can be made (see PRXServicePluginMaker_p.h and
// PRXBizServiceMakers_p.h).

#include "PRXBidOption.h"
#include "PRXBidProjectServicePlugin.h"
#include "PRXBizServiceMakers_p.h"
#include "PRXJobOption.h"
#include "PRXJobProjectServicePlugin.h"
#include "PRXJobReportServicePlugin.h"
#include "PRXServicePlugin.h"
#include "PRXServicePluginMaker_p.h"

namespace {

// Fills every maker in one go; each lambda captures nothing, so it depends only on its arguments.
bool registerPluginMakers()
{
    // The typed list parameter selects the list constructor of PRXServicePlugin; a bare nullptr
    // would fit both constructors and not compile.
    prxmakers::setServicePluginMaker([](VNOList<IVNOServicePluginFacade *> *plugins) -> std::unique_ptr<IVNOServicePlugin> {
        return std::make_unique<PRXServicePlugin>(plugins);
    });
    // Bound by reference so that the assignments below reach the shared instance; a copy would
    // lose them.
    PRXBizServiceMakers &makers = PRXBizServiceMakers::instance();
    // Returns a raw pointer from new that nothing here keeps, so the receiver has to manage its
    // lifetime; the same holds for the job project maker.
    makers.bidProjectServicePlugin = [](IVNOBizServiveRegionPluginFacade *facade,
                                        IPRXBidProjectService *projectService) -> IPRXBidProjectServicePlugin * {
        return new PRXBidProjectServicePlugin(facade, projectService);
    };
    makers.jobProjectServicePlugin = [](IVNOBizServiveRegionPluginFacade *facade) -> IPRXJobProjectServicePlugin * {
        return new PRXJobProjectServicePlugin(facade);
    };
    makers.jobReportServicePlugin = [](IVNOBizServiveRegionPluginFacade *facade) -> std::unique_ptr<IPRXJobReportServicePlugin> {
        return std::make_unique<PRXJobReportServicePlugin>(facade);
    };
    // The option comes without a plug-in; LoadServicePlugin has to be called on it before its
    // plug-in can be fetched.
    makers.bidOption = [](IPRXBidProjectService *projectService) -> std::unique_ptr<IPRXBidOption> {
        return std::make_unique<PRXBidOption>(projectService);
    };
    makers.jobOption = [](IPRXJobProjectService *projectService) -> std::unique_ptr<IPRXJobOption> {
        return std::make_unique<PRXJobOption>(projectService);
    };
    makers.subServicePlugin = [](IVNOBizServiveRegionPluginFacade *facade,
                                 const char *className) -> std::unique_ptr<IPRXServicePlugin> {
        // The name is copied into a QString, so the characters need to live only during the call.
        return std::make_unique<PRXServicePlugin>(facade, QLatin1String(className));
    };
    return true;
}

// Initialising this constant is what runs the registration; the value true only gives the
// initialiser something to store.
const bool c_pluginMakersRegistered = registerPluginMakers();

} // namespace
