/*
 * Gives a new-bid wizard its plug-in list, the first job id and a data provider for a chosen bid.
 * The plug-in list is kept as the pointer passed in and is not released here, so it has to stay
 * valid for as long as the service hands it out.
 */
#include "PRXBaseNewBidWizardService.h"

#include "PRXBaseBidDataProvider.h"
#include "PlatformTrace.h"

#include <memory>

PRXBaseNewBidWizardService::PRXBaseNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins)
    : m_plugins(plugins)
{
}

PRXBaseNewBidWizardService::~PRXBaseNewBidWizardService() = default;

IVNOProjectService *PRXBaseNewBidWizardService::getVNOProjectService() { return nullptr; }
IVNOService *PRXBaseNewBidWizardService::getOwner() { return nullptr; }
int PRXBaseNewBidWizardService::getFirstJobID() { return m_firstJobID; }
void PRXBaseNewBidWizardService::setFirstJobID(int id) { m_firstJobID = id; }
int PRXBaseNewBidWizardService::getNewBidWizardKind() { return 0; }
VNOList<IVNOServicePluginFacade *> *PRXBaseNewBidWizardService::getServicePluginList() const { return m_plugins; }

void PRXBaseNewBidWizardService::syncPRXModelToBid(KDSRecord bidNode, KDSModel)
{
    PlatformTrace::record(QStringLiteral("PRXBaseNewBidWizardService::syncPRXModelToBid(%1)").arg(bidNode.id()));
}

IPRXBidDataProvider *PRXBaseNewBidWizardService::createBidDataProviderWithPassword(const QString &password)
{
    auto provider = std::make_unique<PRXBaseBidDataProvider>();
    // The password is set before the caller gets the provider, and the unique_ptr frees the
    // provider if that throws.
    provider->setPassWord(password);
    return provider.release();
}
