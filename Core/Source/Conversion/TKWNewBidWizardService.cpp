#include "TKWNewBidWizardService.h"

#include "IPRXBidDataProvider.h"
#include "PRXException.h"

namespace {
// constant-initialised, so the maker set from another file's static initialiser is never overwritten
TKWNewBidWizardService::BidDataProviderMaker s_bidDataProviderMaker = nullptr;
} // namespace

void TKWNewBidWizardService::setBidDataProviderMaker(BidDataProviderMaker maker) { s_bidDataProviderMaker = maker; }

TKWNewBidWizardService::TKWNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseNewBidWizardService(plugins)
{
}

TKWNewBidWizardService::~TKWNewBidWizardService() = default;

IVNOProjectService *TKWNewBidWizardService::getVNOProjectService() { return nullptr; }
int TKWNewBidWizardService::getNewBidWizardKind() { return 2; }

IPRXBidDataProvider *TKWNewBidWizardService::createBidDataProviderWithPassword(const QString &password)
{
    if (!s_bidDataProviderMaker)
        throw PRXException(QStringLiteral("The plug-in was built without a maker of bid data providers"), -1);
    std::unique_ptr<IPRXBidDataProvider> provider = s_bidDataProviderMaker();
    provider->setPassWord(password);
    return provider.release();
}
