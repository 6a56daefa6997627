#pragma once

// The business service bases make the framework's default plug-in objects, options and job service
// container, whose classes sit in the layers above them (plug-ins, host services). Those layers set
// the makers when the library loads (PRXPluginMakers.cpp, PRXHostServiceMakers.cpp), so the service
// bases include none of them. A maker that was never set is a build fault: using it throws.

#include <memory>

class IPRXBidOption;
class IPRXBidProjectService;
class IPRXBidProjectServicePlugin;
class IPRXJobOption;
class IPRXJobProjectService;
class IPRXJobProjectServicePlugin;
class IPRXJobReportServicePlugin;
class IPRXJobService;
class IPRXJobServiceContainer;
class IPRXServicePlugin;
class IVNOBizServiveRegionPluginFacade;

struct PRXBizServiceMakers
{
    IPRXBidProjectServicePlugin *(*bidProjectServicePlugin)(IVNOBizServiveRegionPluginFacade *facade,
                                                            IPRXBidProjectService *projectService) = nullptr;
    IPRXJobProjectServicePlugin *(*jobProjectServicePlugin)(IVNOBizServiveRegionPluginFacade *facade) = nullptr;
    std::unique_ptr<IPRXJobReportServicePlugin> (*jobReportServicePlugin)(IVNOBizServiveRegionPluginFacade *facade) = nullptr;
    std::unique_ptr<IPRXBidOption> (*bidOption)(IPRXBidProjectService *projectService) = nullptr;
    std::unique_ptr<IPRXJobOption> (*jobOption)(IPRXJobProjectService *projectService) = nullptr;
    IPRXJobServiceContainer *(*jobServiceContainer)(IPRXJobService *jobService, IPRXJobProjectService *projectService,
                                                    IVNOBizServiveRegionPluginFacade *regionFacade) = nullptr;
    /// The plain plug-in object of a sub-service (bid cost, preview, project information), named so
    /// in the platform trace.
    std::unique_ptr<IPRXServicePlugin> (*subServicePlugin)(IVNOBizServiveRegionPluginFacade *facade,
                                                           const char *className) = nullptr;

    /// The makers of this library; the upper layers fill them in while it loads.
    static PRXBizServiceMakers &instance();
    /// The maker, or a PRXException naming it when it was never set.
    template<class Maker>
    static Maker required(Maker maker, const char *name)
    {
        if (!maker)
            missing(name);
        return maker;
    }

private:
    [[noreturn]] static void missing(const char *name);
};
