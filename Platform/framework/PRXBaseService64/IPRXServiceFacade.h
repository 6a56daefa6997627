#pragma once

#include "KDSRecord.h"
#include "VNOList.h"
#include "prx_export.h"

#include <QString>

class IPRXBidDataProvider;
class IPRXBidProjectReader;
class IPRXBidProjectWriter;
class IPRXBidService;
class IPRXJobDataProvider;
class IPRXJobProjectReader;
class IPRXJobProjectWriter;
class IPRXJobService;
class IPRXModuleManager;
class IPRXModuleServiceFacade;
class IPRXNewBidWizardService;
class IPRXNewJobWizardService;
class IPRXService;
class IVNOServicePluginFacade;

/// The factory the host receives from the plug-in: every create operation makes a new object and
/// hands it to the caller, who owns it. The facade keeps nothing of what it made.
class PRX_EXPORT IPRXServiceFacade
{
public:
    virtual ~IPRXServiceFacade() = default;
    virtual IPRXNewBidWizardService *createNewBidWizardService(VNOList<IVNOServicePluginFacade *> *plugins) = 0;
    virtual IPRXNewJobWizardService *createNewJobWizardService(VNOList<IVNOServicePluginFacade *> *plugins) = 0;
    /// A job service for the job-node record of a bid, owned by the given service (null for none).
    virtual IPRXJobService *createJobService(KDSRecord jobNode, IPRXService *owner) = 0;
    virtual IPRXJobProjectReader *createJobProjectReader() = 0;
    virtual IPRXJobProjectWriter *createJobProjectWriter() = 0;
    virtual IPRXBidService *createBidService() = 0;
    virtual IPRXBidProjectReader *createBidProjectReader() = 0;
    virtual IPRXBidProjectWriter *createBidProjectWriter() = 0;
    virtual IPRXJobDataProvider *createJobDataProvider(QString &fileName, bool readOnly, int jobID) = 0;
    virtual IPRXBidDataProvider *createBidDataProvider() = 0;
    virtual void setModuleServiceFacade(IPRXModuleServiceFacade *facade) = 0;
    virtual IPRXModuleServiceFacade *getModuleServiceFacade() = 0;
    virtual void setModuleFacadeManager(IPRXModuleManager *manager) = 0;
    virtual IPRXModuleManager *getModuleFacadeManager() = 0;
};
