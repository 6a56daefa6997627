#pragma once

#include "IPRXBidProjectServicePlugin.h"
#include "PRXServicePlugin.h"

class IPRXBidProjectService;

/// The framework's plug-in object of a bid project service. Both queries start from "allowed";
/// each region plug-in may refuse in turn.
class PRX_EXPORT PRXBidProjectServicePlugin : public PRXServicePlugin, public virtual IPRXBidProjectServicePlugin
{
public:
    PRXBidProjectServicePlugin(IVNOBizServiveRegionPluginFacade *facade, IPRXBidProjectService *projectService,
                               const QString &className = QStringLiteral("PRXBidProjectServicePlugin"));

    void doQueryCanAddPRXJob(KDSModel jobModel, bool &allow, int kind) override;
    void doQueryCanAddPRXJobService(IPRXJobService *jobService, bool &allow, int argument) override;

    IPRXBidProjectService *getBidProjectService() const;

private:
    IPRXBidProjectService *m_projectService;
};
