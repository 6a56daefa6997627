#pragma once

#include "ITKWHTJobService.h"
#include "PRXBaseJobService.h"

/// The job service of a contract job. It makes a TKWHTJobProJectService and a
/// TKWHTJobServiceContainer on first request; the framework base keeps and releases both. A contract
/// job made by the facade has no owner, so its project service has no owner project service either.
class TKW_EXPORT TKWHTJobService : public PRXBaseJobService, public virtual ITKWHTJobService
{
    Q_OBJECT

public:
    TKWHTJobService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                    VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord jobNode);
    ~TKWHTJobService() override;

    /// A TKWHTJobProJectService on the owner's project service (null without owner), the region
    /// plug-ins of the service's own plug-in and the job node; its plug-in is made and given the
    /// service's plug-in functions before the base keeps it.
    IPRXJobProjectService *getJobProjectService() override;
    /// A TKWHTJobServiceContainer on this service and getJobProjectService (called virtually).
    IPRXJobServiceContainer *getJobServiceContainer() override;

    ITKWHTJobProjectService *getTKWHTJobProjectService() override;
    void setTarget(IPRXJobService *target) override;
    IPRXJobService *getTarget() override;

private:
    IPRXJobService *m_target = nullptr;
    ITKWHTJobProjectService *m_tkwHTJobProjectService = nullptr;
};
