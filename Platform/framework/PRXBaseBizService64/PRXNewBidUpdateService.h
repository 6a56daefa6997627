#pragma once

#include "KDSRecord.h"
#include "PRXBaseUpdateService.h"

class IPRXBidDataProvider;
class IPRXJobDataProvider;
class PRXBaseUpdateModelHandler;
class PRXNewJobUpdateService;

/// The upgrade of one bid file. PRXUpdateServiceMgr::runUpdate drives it (docs/PLATFORM.md,
/// "Upgrading old files"); the hooks below are where a product takes part.
class PRX_EXPORT PRXNewBidUpdateService : public PRXBaseUpdateService
{
public:
    /// The bid classification configuration takes the provider's bid classification id.
    PRXNewBidUpdateService(IPRXContextService *context, IPRXBidDataProvider *provider,
                           VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXNewBidUpdateService() override;

    /// Runs after the bid model took the load path; the framework's does nothing.
    virtual void dealBidProModel();
    /// The service that upgrades one job of the bid; the caller owns it. The framework's: null (the
    /// framework knows no job templates, so the jobs are left as they are).
    virtual PRXNewJobUpdateService *createNewJobUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                                                              VNOList<IVNOServicePluginFacade *> *plugins);
    /// Brings an upgraded job into its node of the bid's new model; the framework's does nothing.
    virtual void syncUpdatedJobToBid(KDSRecord bidNode, KDSModel jobModel);
    /// The handler of the bid model; the caller owns it. The framework's is a
    /// PRXUpdateNewBidModelHandler, which loads every old bid into the template.
    virtual PRXBaseUpdateModelHandler *createUpdateBidModelHandler();

    IPRXBidDataProvider *getBidDataProvider() const;

private:
    IPRXBidDataProvider *m_bidProvider;
};
