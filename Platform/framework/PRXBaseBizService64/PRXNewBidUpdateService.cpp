/*
 * Supplies the bid's part of an upgrade: the constructor takes the classification from the
 * provider, and createUpdateBidModelHandler passes that configuration on to the handler that works
 * on the bid model. The other hooks do nothing or return null until a product overrides them.
 */
#include "PRXNewBidUpdateService.h"

#include "IPRXBidDataProvider.h"
#include "PRXUpdateNewBidModelHandler.h"

PRXNewBidUpdateService::PRXNewBidUpdateService(IPRXContextService *context, IPRXBidDataProvider *provider,
                                               VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseUpdateService(context, provider, plugins)
    , m_bidProvider(provider)
{
    // Read once here, so a later change of the provider's id does not reach the configuration by
    // itself.
    if (provider)
        getBidClassificationConfig()->setIdentifier(provider->getBidClassificationID());
}

PRXNewBidUpdateService::~PRXNewBidUpdateService() = default;

void PRXNewBidUpdateService::dealBidProModel() {}

PRXNewJobUpdateService *PRXNewBidUpdateService::createNewJobUpdateService(IPRXContextService *, IPRXJobDataProvider *,
                                                                          VNOList<IVNOServicePluginFacade *> *)
{
    return nullptr;
}

void PRXNewBidUpdateService::syncUpdatedJobToBid(KDSRecord, KDSModel) {}

PRXBaseUpdateModelHandler *PRXNewBidUpdateService::createUpdateBidModelHandler()
{
    // The handler receives this service and the provider as plain pointers, so both must stay
    // alive while it is used.
    return new PRXUpdateNewBidModelHandler(getBidType(), getContextService(), getBidClassificationConfig(),
                                           m_bidProvider, this);
}

IPRXBidDataProvider *PRXNewBidUpdateService::getBidDataProvider() const { return m_bidProvider; }
