/*
 * Gives the new-bid wizard its data provider through a registered maker function, so no concrete
 * provider class is named here; the maker must be set before the first provider is requested.
 */
#include "TKWNewBidWizardService.h"

#include "IPRXBidDataProvider.h"
#include "PRXException.h"
#include "TKWBidDataProviderMaker_p.h"

namespace tkwconversion {

namespace {
// constant-initialised, so the maker set from another file's static initialiser is never overwritten
BidDataProviderMaker s_bidDataProviderMaker = nullptr;
} // namespace

// A later call replaces the maker; null makes makeBidDataProvider throw again.
void setBidDataProviderMaker(BidDataProviderMaker maker) { s_bidDataProviderMaker = maker; }

std::unique_ptr<IPRXBidDataProvider> makeBidDataProvider()
{
    if (!s_bidDataProviderMaker)
        throw PRXException(QStringLiteral("The plug-in was built without a maker of bid data providers"), -1);
    return s_bidDataProviderMaker();
}

} // namespace tkwconversion

TKWNewBidWizardService::TKWNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseNewBidWizardService(plugins)
{
}

TKWNewBidWizardService::~TKWNewBidWizardService() = default;

IVNOProjectService *TKWNewBidWizardService::getVNOProjectService() { return nullptr; }
int TKWNewBidWizardService::getNewBidWizardKind() { return 2; }

IPRXBidDataProvider *TKWNewBidWizardService::createBidDataProviderWithPassword(const QString &password)
{
    std::unique_ptr<IPRXBidDataProvider> provider = tkwconversion::makeBidDataProvider();
    // The unique_ptr still owns the provider here, so an exception from setPassWord destroys it;
    // release() gives it up only afterwards.
    provider->setPassWord(password);
    return provider.release();
}
