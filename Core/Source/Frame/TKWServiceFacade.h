#pragma once

#include "ITKWServiceFacade.h"
#include "PRXBaseServiceFacade.h"
#include "TKWService_export.h"

#include <memory>

/// The facade the host receives from getYFMServiceFacade: a pure factory. Every create operation makes
/// a new object and hands it to the caller, who owns it; the facade keeps nothing of what it made and
/// has no state beyond the framework base's (the host's context service and plug-in list, and the
/// module facade and manager the host may set).
///
/// Services outlive the facade. A service calls its facade again later (a bid opens its jobs and
/// contract jobs through it), so a service made here never holds this facade, which the host may
/// delete at any time: it is made on a facade of its own, a new TKWServiceFacade on the same context
/// service, plug-in list, module facade and module manager, which the service owns and deletes
/// (PRXBaseService::adoptServiceFacade). Readers and wizards keep no facade and need none.
///
/// Null today, from the framework base: createNewJobWizardService, createJobProjectWriter and
/// createBidProjectWriter.
/// Every other create operation makes its object.
class TKW_EXPORT TKWServiceFacade : public PRXBaseServiceFacade, public ITKWServiceFacade
{
public:
    TKWServiceFacade(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins);
    ~TKWServiceFacade() override;

    IPRXNewBidWizardService *createNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins) override;
    /// A job service for the job node (isHTWJobNode picks the kind) with the given owner and a copy
    /// of the record handle.
    IPRXJobService *createJobService(KDSRecord jobNode, IPRXService *owner) override;
    /// A bid service owned by no service.
    IPRXBidService *createBidService() override;
    IPRXBidProjectReader *createBidProjectReader() override;

    /// A contract job service (TKWHTJobService) for the job node, owned by no service.
    ITKWHTJobService *createHTJobService(KDSRecord jobNode) override;
    /// Null (see above).
    ITKWNewTKWService *createNewTKWService(VNOList<IVNOServicePluginFacade *> *plugins) override;
    IPRXBidProjectReader *createPRXBidProjectReader() override;
    /// A TKWHTJobProjectReader on the facade's context service and plug-in list.
    ITKWHTJobProjectReader *createJobHTProjectReader() override;

    /// Whether createJobService makes the service of a job outside the contract for the job node: the
    /// record is not null, has the field JL_HTType, and that field read as an integer is not 0. A
    /// null record, a record without the field and the value 0 give the job inside the contract.
    static bool isHTWJobNode(const KDSRecord &jobNode);

    /// A new facade for a service to own: the same context service, plug-in list, module facade and
    /// module manager as this one.
    std::unique_ptr<TKWServiceFacade> createServiceFacade();
};
