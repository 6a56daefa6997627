#pragma once

// The plug-in object every service keeps is a PRXServicePlugin, a class of the plug-in layer above
// the service bases. That layer sets the maker when the library loads (PRXPluginMakers.cpp), so the
// service bases do not include it.

#include "VNOList.h"

#include <memory>

class IVNOServicePlugin;
class IVNOServicePluginFacade;

namespace prxmakers {

using ServicePluginMaker = std::unique_ptr<IVNOServicePlugin> (*)(VNOList<IVNOServicePluginFacade *> *plugins);

void setServicePluginMaker(ServicePluginMaker maker);
/// The service's own plug-in object; throws a PRXException when no maker was set.
std::unique_ptr<IVNOServicePlugin> makeServicePlugin(VNOList<IVNOServicePluginFacade *> *plugins);

} // namespace prxmakers
