#pragma once

#include "ITKWJobService.h"
#include "PRXBaseJobService.h"

#include <memory>

class IVNOBizServiveRegionPluginFacade;
class PRXBaseJobProjectService;

/// The job service of a job inside the contract. It makes a TKWJobProjectService and a
/// TKWJobServiceContainer on first request; the framework base keeps and releases both.
class TKW_EXPORT TKWJobService : public PRXBaseJobService, public virtual ITKWJobService
{
    Q_OBJECT

public:
    TKWJobService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                  VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord jobNode);
    ~TKWJobService() override;

    /// A TKWJobProjectService on the owner's project service (null without owner), the region
    /// plug-ins of the service's own plug-in and the job node; its plug-in is made and given the
    /// service's plug-in functions.
    IPRXJobProjectService *getJobProjectService() override;
    /// A TKWJobServiceContainer on this service and getJobProjectService (called virtually).
    IPRXJobServiceContainer *getJobServiceContainer() override;
    ITKWJobProJectService *getTKWJobProjectService() override;

protected:
    /// The project service's owner: the owner service's project service, or null.
    IPRXProjectService *ownerProjectService();
    IVNOBizServiveRegionPluginFacade *regionPluginFacade() const;
    /// Gives a new project service its plug-in and the plug-in functions, keeps it in the base and
    /// answers the base's getter.
    IPRXJobProjectService *keepJobProjectService(std::unique_ptr<PRXBaseJobProjectService> projectService);

private:
    ITKWJobProJectService *m_tkwJobProjectService = nullptr;
};
