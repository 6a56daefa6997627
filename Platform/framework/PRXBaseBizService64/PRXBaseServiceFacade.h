#pragma once

#include "IPRXServiceFacade.h"

class IPRXContextService;

/// The framework's service facade: it keeps the host's context service and plug-in list and passes
/// them to everything it makes. Its own answers: a PRXBaseJobService, PRXBaseBidService,
/// PRXBaseJobProjectReader, PRXBaseBidProjectReader, PRXJobDataProvider and PRXBaseBidDataProvider;
/// the wizards and the writers are not part of the framework (null, recorded in the platform trace).
class PRX_EXPORT PRXBaseServiceFacade : public virtual IPRXServiceFacade
{
public:
    PRXBaseServiceFacade(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXBaseServiceFacade() override;
    PRXBaseServiceFacade(const PRXBaseServiceFacade &) = delete;
    PRXBaseServiceFacade &operator=(const PRXBaseServiceFacade &) = delete;

    IPRXNewBidWizardService *createNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins) override;
    IPRXNewJobWizardService *createNewJobWizardService(VNOList<IVNOServicePluginFacade *> *plugins) override;
    IPRXJobService *createJobService(KDSRecord jobNode, IPRXService *owner) override;
    IPRXJobProjectReader *createJobProjectReader() override;
    IPRXJobProjectWriter *createJobProjectWriter() override;
    IPRXBidService *createBidService() override;
    IPRXBidProjectReader *createBidProjectReader() override;
    IPRXBidProjectWriter *createBidProjectWriter() override;
    IPRXJobDataProvider *createJobDataProvider(QString &fileName, bool readOnly, int jobID) override;
    IPRXBidDataProvider *createBidDataProvider() override;
    void setModuleServiceFacade(IPRXModuleServiceFacade *facade) override;
    IPRXModuleServiceFacade *getModuleServiceFacade() override;
    void setModuleFacadeManager(IPRXModuleManager *manager) override;
    IPRXModuleManager *getModuleFacadeManager() override;

    IPRXContextService *getContextService() const;
    VNOList<IVNOServicePluginFacade *> *getServicePluginList() const;

private:
    IPRXContextService *m_context;
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    IPRXModuleServiceFacade *m_moduleServiceFacade = nullptr;
    IPRXModuleManager *m_moduleManager = nullptr;
};
