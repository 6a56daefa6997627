/*
 * Makes the framework's services, project readers and data providers. Services and readers receive
 * the context service and plug-in list held here, while the data providers receive neither. Each
 * call makes a new object and the facade keeps no pointer to it, so releasing it falls to the
 * receiver. The wizard and writer methods answer null, which callers have to expect.
 */
#include "PRXBaseServiceFacade.h"

#include "PRXBaseBidDataProvider.h"
#include "PRXBaseBidProjectReader.h"
#include "PRXBaseBidService.h"
#include "PRXBaseJobProjectReader.h"
#include "PRXBaseJobService.h"
#include "PRXJobDataProvider.h"
#include "PlatformTrace.h"

PRXBaseServiceFacade::PRXBaseServiceFacade(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
    : m_context(context)
    , m_plugins(plugins)
{
}

PRXBaseServiceFacade::~PRXBaseServiceFacade() = default;

// The list passed in is ignored, and null is the answer without an exception.
IPRXNewBidWizardService *PRXBaseServiceFacade::createNewBidWizardService(VNOList<IVNOServicePluginFacade *> *)
{
    PlatformTrace::record(QStringLiteral("PRXBaseServiceFacade::createNewBidWizardService()"));
    return nullptr;
}

IPRXNewJobWizardService *PRXBaseServiceFacade::createNewJobWizardService(VNOList<IVNOServicePluginFacade *> *)
{
    PlatformTrace::record(QStringLiteral("PRXBaseServiceFacade::createNewJobWizardService()"));
    return nullptr;
}

IPRXJobService *PRXBaseServiceFacade::createJobService(KDSRecord jobNode, IPRXService *owner)
{
    // The job service keeps a pointer to this facade, so the facade has to outlive it. A non-null
    // owner supplies the project service that becomes the owner of the job project service.
    return new PRXBaseJobService(this, m_context, owner, m_plugins, jobNode);
}

IPRXJobProjectReader *PRXBaseServiceFacade::createJobProjectReader()
{
    return new PRXBaseJobProjectReader(m_context, m_plugins);
}

IPRXJobProjectWriter *PRXBaseServiceFacade::createJobProjectWriter()
{
    PlatformTrace::record(QStringLiteral("PRXBaseServiceFacade::createJobProjectWriter()"));
    return nullptr;
}

IPRXBidService *PRXBaseServiceFacade::createBidService()
{
    // The null is the owner: a bid service has none, whereas a job service takes the one its
    // caller names.
    return new PRXBaseBidService(this, m_context, nullptr, m_plugins);
}

IPRXBidProjectReader *PRXBaseServiceFacade::createBidProjectReader()
{
    return new PRXBaseBidProjectReader(m_context, m_plugins);
}

IPRXBidProjectWriter *PRXBaseServiceFacade::createBidProjectWriter()
{
    PlatformTrace::record(QStringLiteral("PRXBaseServiceFacade::createBidProjectWriter()"));
    return nullptr;
}

// The name is a non-const reference, so callers need a QString variable; a temporary does not bind
// to it in standard C++.
IPRXJobDataProvider *PRXBaseServiceFacade::createJobDataProvider(QString &fileName, bool readOnly, int jobID)
{
    return new PRXJobDataProvider(fileName, readOnly, jobID);
}

IPRXBidDataProvider *PRXBaseServiceFacade::createBidDataProvider()
{
    return new PRXBaseBidDataProvider();
}

// Both module pointers are null until set, and replacing one does not delete the former object.
void PRXBaseServiceFacade::setModuleServiceFacade(IPRXModuleServiceFacade *facade) { m_moduleServiceFacade = facade; }
IPRXModuleServiceFacade *PRXBaseServiceFacade::getModuleServiceFacade() { return m_moduleServiceFacade; }
void PRXBaseServiceFacade::setModuleFacadeManager(IPRXModuleManager *manager) { m_moduleManager = manager; }
IPRXModuleManager *PRXBaseServiceFacade::getModuleFacadeManager() { return m_moduleManager; }
IPRXContextService *PRXBaseServiceFacade::getContextService() const { return m_context; }
VNOList<IVNOServicePluginFacade *> *PRXBaseServiceFacade::getServicePluginList() const { return m_plugins; }
