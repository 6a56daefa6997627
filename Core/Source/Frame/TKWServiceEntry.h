#pragma once

// The two functions through which the host reaches the library, exported under their plain names
// so that the host finds them by name (QLibrary::resolve).

#include "TKWService_export.h"
#include "VNOList.h"

#include <QString>

class IPRXContextService;
class ITKWServiceFacade;
class IVNOServicePluginFacade;

extern "C" {

/// A new TKWServiceFacade on the host's context service and plug-in list, on every call. The host
/// owns it and deletes it through its virtual destructor; what the facade made outlives it.
TKW_EXPORT ITKWServiceFacade *getYFMServiceFacade(IPRXContextService *context,
                                                  VNOList<IVNOServicePluginFacade *> *plugins);

/// Starts the framework's engine services and then the data engine with the text. Keeps nothing;
/// what the two throw passes on to the host.
TKW_EXPORT void initEngine(QString &text);

}

/// The types of the two entry points, for a host that resolves them.
using TKWGetServiceFacadeFunction = decltype(&getYFMServiceFacade);
using TKWInitEngineFunction = decltype(&initEngine);
