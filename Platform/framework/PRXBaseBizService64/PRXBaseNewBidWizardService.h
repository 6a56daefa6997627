#pragma once

#include "IPRXNewBidWizardService.h"
#include "IPRXSyncPRXModelToBidPlugin.h"
#include "IPRXUpdateProgressPlugin.h"
#include "VNOList.h"

#include <QString>

class IPRXBidDataProvider;
class IVNOServicePluginFacade;

/// The framework's new-bid wizard service. The wizard's pages belong to the host; the service
/// keeps the host's plug-in list and answers what the pages ask of a product: the data provider a
/// chosen bid is read into and the kind of wizard to show. It also serves as the open-progress
/// plug-in and the model plug-in of the bid reads made for the wizard; the framework's model hook
/// only records the call.
class PRX_EXPORT PRXBaseNewBidWizardService : public virtual IPRXNewBidWizardService,
                                              public IPRXSyncPRXModelToBidPlugin,
                                              public IPRXUpdateProgressPlugin
{
public:
    explicit PRXBaseNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXBaseNewBidWizardService() override;
    PRXBaseNewBidWizardService(const PRXBaseNewBidWizardService &) = delete;
    PRXBaseNewBidWizardService &operator=(const PRXBaseNewBidWizardService &) = delete;

    /// The wizard opens no project of its own: null.
    IVNOProjectService *getVNOProjectService() override;
    /// No service owns a wizard: null.
    IVNOService *getOwner() override;
    int getFirstJobID() override;
    void setFirstJobID(int id) override;
    /// Recorded in the platform trace.
    void syncPRXModelToBid(KDSRecord bidNode, KDSModel jobModel) override;

    /// A new PRXBaseBidDataProvider given the password; it belongs to the caller.
    virtual IPRXBidDataProvider *createBidDataProviderWithPassword(const QString &password);
    /// The kind of wizard the host shows; the framework's own is 0.
    virtual int getNewBidWizardKind();

    VNOList<IVNOServicePluginFacade *> *getServicePluginList() const;

private:
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    int m_firstJobID = -1;
};
