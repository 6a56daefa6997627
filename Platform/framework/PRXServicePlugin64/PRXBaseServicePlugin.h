#pragma once

#include "PRXServicePlugin.h"

class IVNOService;

/// The plug-in object of a service that keeps plug-in lists of its own (the new-project service):
/// registering it lets every region plug-in of the host's list that implements
/// IPRXRegionPluginRegistrar add itself to the service; unregistering takes them out again.
class PRX_EXPORT PRXBaseServicePlugin : public PRXServicePlugin
{
public:
    PRXBaseServicePlugin(IVNOService *service, VNOList<IVNOServicePluginFacade *> *plugins);

    void doRegisterRegionPlugin() override;
    void unRegisterRegionPlugin() override;

    IVNOService *getService() const;

private:
    IVNOService *m_service;
};
