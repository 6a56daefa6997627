#include "PRXServicePluginMaker_p.h"

#include "IVNOServicePlugin.h"
#include "PRXException.h"

namespace prxmakers {

namespace {
// constant-initialised, so a maker set from another file's static initialiser is never overwritten
ServicePluginMaker s_servicePluginMaker = nullptr;
} // namespace

void setServicePluginMaker(ServicePluginMaker maker) { s_servicePluginMaker = maker; }

std::unique_ptr<IVNOServicePlugin> makeServicePlugin(VNOList<IVNOServicePluginFacade *> *plugins)
{
    if (!s_servicePluginMaker)
        throw PRXException(QStringLiteral("The framework was built without a maker of service plug-ins"), -1);
    return s_servicePluginMaker(plugins);
}

} // namespace prxmakers
