#include "TKWNewBidWizardService.h"

#include "TKWBidDataProvider.h"

#include <memory>

TKWNewBidWizardService::TKWNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseNewBidWizardService(plugins)
{
}

TKWNewBidWizardService::~TKWNewBidWizardService() = default;

IVNOProjectService *TKWNewBidWizardService::getVNOProjectService() { return nullptr; }
int TKWNewBidWizardService::getNewBidWizardKind() { return 2; }

IPRXBidDataProvider *TKWNewBidWizardService::createBidDataProviderWithPassword(const QString &password)
{
    auto provider = std::make_unique<TKWBidDataProvider>();
    provider->setPassWord(password);
    return provider.release();
}
