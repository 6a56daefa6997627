#pragma once

#include "IPRXBidService.h"
#include "PRXBaseService.h"

/// The framework's bid service. It makes its bid project service and its container on first
/// request and releases both (the container first).
class PRX_EXPORT PRXBaseBidService : public PRXBaseService, public virtual IPRXBidService
{
    Q_OBJECT

public:
    PRXBaseBidService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                      VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXBaseBidService() override;

    /// getBidProjectService, called virtually.
    IPRXProjectService *getProjectService() override;
    /// A PRXBaseBidProjectService on the region plug-ins of the service's own plug-in, owned by this
    /// service; its plug-in is made and given the service's plug-in functions.
    IPRXBidProjectService *getBidProjectService() override;
    /// A PRXBaseBidServiceContioner on this service and getBidProjectService (called virtually).
    IPRXBidServiceContioner *getBidServiceContioner() override;
    /// Gets the project service through the virtual getter and opens the bid in it (see
    /// PRXBaseBidProjectService::openBid); answers true.
    bool open(IPRXBidDataProvider *provider, const QString &path, const QString &password, bool isReadOnly,
              KDSModel model, bool isShowProgress) override;

protected:
    /// The bid project service and the container, released by this base.
    IPRXBidProjectService *m_bidProjectService = nullptr;
    IPRXBidServiceContioner *m_bidServiceContioner = nullptr;
};
