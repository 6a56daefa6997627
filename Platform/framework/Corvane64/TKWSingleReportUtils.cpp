#include "TKWSingleReportUtils.h"

#include "PRXSysUtils.h"
#include "PlatformHooks.h"

int TKWSingleReportUtils::getSingleReportMode(IPRXProjectService *)
{
    const auto &hook = PlatformHooks::instance().singleReportMode;
    return hook ? hook() : 0;
}

bool TKWSingleReportUtils::isSingleReportMode(IPRXProjectService *projectService)
{
    return getSingleReportMode(projectService) == 1;
}

QString TKWSingleReportUtils::getBidIdentify(const KDSModel &)
{
    return PRXSysUtils::getGUIDString();
}
