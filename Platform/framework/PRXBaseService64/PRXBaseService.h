#pragma once

#include "IPRXService.h"
#include "IPRXServicePluginFunction.h"
#include "VNOList.h"

#include <QObject>

#include <memory>

class IPRXContextService;
class IPRXServiceFacade;
class IVNOServicePlugin;
class IVNOServicePluginFacade;

/// What every service of the framework keeps: the facade that made it, the host's context service
/// and plug-in list, its owner, its own plug-in object (on the region plug-ins of the plug-in list),
/// and the plug-in functions it hands to its project service (the service itself).
///
/// The facade is borrowed, unless the service was handed a facade of its own with
/// adoptServiceFacade: then the service keeps working after the host has deleted the facade that
/// made it.
class PRX_EXPORT PRXBaseService : public QObject, public virtual IPRXService, public IPRXServicePluginFunction
{
    Q_OBJECT

public:
    PRXBaseService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                   VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXBaseService() override;

    IPRXService *getOwner() override;

    IPRXServiceFacade *getServiceFacade() const;
    /// Makes the facade the service's own: the service uses it from now on and deletes it.
    void adoptServiceFacade(std::unique_ptr<IPRXServiceFacade> facade);
    IPRXContextService *getContextService() const;
    VNOList<IVNOServicePluginFacade *> *getServicePluginList() const;
    /// The service's own plug-in object; its getBizServicePluginFacade gives the region plug-ins.
    IVNOServicePlugin *getServicePlugin() const;
    IPRXServicePluginFunction *getServicePluginFunction();

private:
    IPRXServiceFacade *m_facade;
    std::unique_ptr<IPRXServiceFacade> m_ownFacade;
    IPRXContextService *m_context;
    IPRXService *m_owner;
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    std::unique_ptr<IVNOServicePlugin> m_servicePlugin;
};
