#pragma once

#include "ITKWHTWJobService.h"
#include "TKWJobService.h"

/// The job service of a job outside the contract (a bid node whose `JL_HTType` is not 0). It differs
/// from the job inside the contract only in the project service it makes, a TKWHTWJobProJectService.
class TKW_EXPORT TKWHTWJobService : public TKWJobService, public virtual ITKWHTWJobService
{
    Q_OBJECT

public:
    TKWHTWJobService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                     VNOList<IVNOServicePluginFacade *> *plugins, KDSRecord jobNode);
    ~TKWHTWJobService() override;

    IPRXJobProjectService *getJobProjectService() override;
    ITKWHTWJobProJectService *getTKWHTWJobProjectService() override;

private:
    ITKWHTWJobProJectService *m_tkwHTWJobProjectService = nullptr;
};
