#pragma once

#include "ITKWHTWJobProJectService.h"
#include "TKWJobProjectService.h"

/// The project service of a job outside the contract. In its data such a job behaves exactly like a
/// job inside the contract: every sink is inherited; only the service plug-in differs.
class TKW_EXPORT TKWHTWJobProJectService : public TKWJobProjectService, public virtual ITKWHTWJobProJectService
{
    Q_OBJECT

public:
    TKWHTWJobProJectService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXProjectService *owner,
                            IVNOBizServiveRegionPluginFacade *regionFacade, KDSRecord jobNode);
    ~TKWHTWJobProJectService() override;

    /// c_nTKWProjType, as for a job inside the contract.
    int getProjectType() override;
    /// Makes a TKWHTWJobProjectServicePlugin on the region plug-ins and keeps it.
    IPRXJobProjectServicePlugin *initServicePlugin() override;
    ITKWJobHTWProjectServicePlugin *getTKWHTWServicePlugin() override;

private:
    ITKWJobHTWProjectServicePlugin *m_tkwHTWServicePlugin = nullptr;
};
