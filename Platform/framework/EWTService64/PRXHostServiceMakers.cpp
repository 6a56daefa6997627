// The host services hand the business service bases below them the maker of the job service container
// while the library loads, before any service can be made (see PRXBizServiceMakers_p.h).

#include "PRXBizServiceMakers_p.h"
#include "PRXJobServiceContainer.h"

namespace {

bool registerHostServiceMakers()
{
    PRXBizServiceMakers::instance().jobServiceContainer =
        [](IPRXJobService *jobService, IPRXJobProjectService *projectService,
           IVNOBizServiveRegionPluginFacade *regionFacade) -> IPRXJobServiceContainer * {
        return new PRXJobServiceContainer(jobService, projectService, regionFacade);
    };
    return true;
}

const bool c_hostServiceMakersRegistered = registerHostServiceMakers();

} // namespace
