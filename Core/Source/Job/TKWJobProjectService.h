#pragma once

#include "ITKWJobProJectService.h"
#include "PRXBaseJobProjectService.h"

#include <memory>

class PRXResOSMQuantityAfterFieldUpdate;
class TKWAfterCSXMQuantityChangeEvent;
class TKWAfterFBFXQuantityChangeEvent;
class TKWResourceServiceAfterInsertResRecord;
class TKWResourceServiceAfterResFieldUpdate;
class TKWafterJobOptionEvent;

/// The project service of a job inside the contract. It owns the job's event sinks: the quantity
/// sinks of the sub-item and measure bills and the job-option sink, which live from attachTriggers
/// to detachTriggers, and the resource sinks, which live from initResTrigger to the destruction of
/// the service. The framework calls the hooks while the job opens and closes.
class TKW_EXPORT TKWJobProjectService : public PRXBaseJobProjectService, public virtual ITKWJobProJectService
{
    Q_OBJECT

public:
    TKWJobProjectService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXProjectService *owner,
                         IVNOBizServiveRegionPluginFacade *regionFacade, KDSRecord jobNode);
    /// Detaches and deletes every sink still attached, the quantity and option sinks included: a job
    /// deleted without being closed must leave no sink behind in a model that lives on.
    ~TKWJobProjectService() override;

    /// c_nTKWProjType.
    int getProjectType() override;
    /// Made on first request: a TKWFuncDataService given the region plug-ins; the base releases it.
    IPRXFuncDataService *getFuncDataService() override;
    /// Makes a TKWJobProjectServicePlugin on the region plug-ins and keeps it.
    IPRXJobProjectServicePlugin *initServicePlugin() override;
    /// Attaches the resource insert sink to `Resource`, the resource field sink to each observed field
    /// and the framework's OSM-quantity sink to `Resource.OSMQuantity`; each only when it exists.
    void resourceAttachEvents() override;
    void resourceDetachEvents() override;
    ITKWJobProjectServicePlugin *getTKWServicePlugin() override;

protected:
    /// The framework's triggers, then the quantity sinks and the job-option sink; last the
    /// framework's quantity-expression triggers are switched off again, the quantity sinks do
    /// their work.
    void attachTriggers() override;
    void detachTriggers() override;
    /// Makes the two resource sinks and the framework's OSM-quantity sink.
    void initResTrigger() override;
    /// Appends the observed `Resource` fields (six more for a job priced with tax).
    void initOberseverFields() override;

    /// Makes the quantity sinks of `FBFX:BQItem` and `CSXM:MeasureItem` and attaches each to
    /// `Quantity`, `JL_ContractQuantity` and `JL_DeclareQuantity`; then makes the job-option sink and
    /// attaches it to its fields.
    void attachQuantityChangeTriggers();
    /// Switches off the framework's quantity-expression triggers of the bills and norm items, by
    /// their descriptions.
    void detachBaseQuantityExprTriggers();
    /// Detaches and deletes the quantity sinks and the job-option sink; nothing for a sink that does
    /// not exist.
    void detachQuantityChangeTriggers();

    /// Makes the plug-in the service's plug-in and forgets the cast of the one it replaces.
    void installServicePlugin(IPRXJobProjectServicePlugin *plugin);

private:
    std::unique_ptr<TKWAfterFBFXQuantityChangeEvent> m_fbfxQuantitySink;
    std::unique_ptr<TKWAfterCSXMQuantityChangeEvent> m_csxmQuantitySink;
    std::unique_ptr<TKWafterJobOptionEvent> m_jobOptionSink;
    std::unique_ptr<TKWResourceServiceAfterInsertResRecord> m_resourceInsertSink;
    std::unique_ptr<TKWResourceServiceAfterResFieldUpdate> m_resourceFieldSink;
    std::unique_ptr<PRXResOSMQuantityAfterFieldUpdate> m_osmQuantitySink;
    ITKWJobProjectServicePlugin *m_tkwServicePlugin = nullptr;
};
