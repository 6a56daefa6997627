#pragma once

#include "PRXBaseNewBidWizardService.h"
#include "TKWService_export.h"

/// The new-bid wizard service of the measurement product: the framework's wizard, reading bids into
/// the product's bid data provider.
class TKW_EXPORT TKWNewBidWizardService : public PRXBaseNewBidWizardService
{
public:
    explicit TKWNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins);
    ~TKWNewBidWizardService() override;

    /// The wizard has no project service: null.
    IVNOProjectService *getVNOProjectService() override;
    /// A new TKWBidDataProvider given the password, on every call; it belongs to the caller.
    IPRXBidDataProvider *createBidDataProviderWithPassword(const QString &password) override;
    /// The measurement product's wizard: 2.
    int getNewBidWizardKind() override;
};
