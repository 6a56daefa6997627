/*
 * Answers the report mode and the bid identity from platform hooks, with a fallback for each.
 */
#include "TKWSingleReportUtils.h"

#include "PRXSysUtils.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"
#include "PRXSysUtils.h"

int TKWSingleReportUtils::getSingleReportMode(IPRXProjectService *)
{
    const auto &hook = PlatformHooks::instance().singleReportMode;
    return hook ? hook() : 0;
}

bool TKWSingleReportUtils::isSingleReportMode(IPRXProjectService *projectService)
{
    // Any other mode a hook returns, such as 2, counts as false.
    return getSingleReportMode(projectService) == 1;
}

QString TKWSingleReportUtils::getBidIdentify(const KDSModel &bid)
{
    PlatformTrace::record(QStringLiteral("TKWSingleReportUtils::getBidIdentify(%1)").arg(PlatformTrace::modelText(bid)));
    const auto &hook = PlatformHooks::instance().bidIdentify;
    // Without a hook each call makes a new text, so callers must keep the first one.
    return hook ? hook() : PRXSysUtils::getGUIDString();
}
