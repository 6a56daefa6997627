#pragma once

#include "ITKWBidService.h"
#include "PRXBaseBidService.h"
#include "TKWService_export.h"

/// The bid service of the measurement product: its bid project service is a TKWBidProjectService
/// and its container a TKWBidServiceContioner, each made on first request and released by the
/// framework base.
class TKW_EXPORT TKWBidService : public PRXBaseBidService, public ITKWBidService
{
    Q_OBJECT

public:
    TKWBidService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                  VNOList<IVNOServicePluginFacade *> *plugins);
    ~TKWBidService() override;

    /// A TKWBidProjectService on the region plug-ins of the service's own plug-in; its plug-in is made
    /// and given the service's plug-in functions.
    IPRXBidProjectService *getBidProjectService() override;
    /// A TKWBidServiceContioner on this service and getBidProjectService.
    IPRXBidServiceContioner *getBidServiceContioner() override;
    ITKWBidServiceContioner *getTKWBidServiceContioner() override;
    ITKWBidProjectService *getTKWBidProjectService() override;

private:
    ITKWBidServiceContioner *m_tkwBidServiceContioner = nullptr;
    ITKWBidProjectService *m_tkwBidProjectService = nullptr;
};
