/*
 * Keeps the model, file name, configuration model and command log that a derived project service
 * works on. The command log is null until createMultiCommandLog or setCommandLog has run, and the
 * function data service is built on first use. The facade, context and region plug-ins are plain
 * pointers that are not released here.
 */
#include "PRXBaseProjectService.h"

#include "PRXBaseFuncDataService.h"
#include "PRXMultiCommandLog.h"

PRXBaseProjectService::PRXBaseProjectService(IPRXServiceFacade *facade, IPRXContextService *context,
                                             IVNOBizServiveRegionPluginFacade *regionFacade)
    : m_facade(facade)
    , m_context(context)
    , m_regionFacade(regionFacade)
{
}

PRXBaseProjectService::~PRXBaseProjectService()
{
    // The destructor body runs before the members are destroyed, so the models and the command log
    // still exist while the function data service, which was given this object, is deleted.
    delete m_funcDataService;
}

bool PRXBaseProjectService::getReadonly() { return false; }
int PRXBaseProjectService::getProjectType() { return 0; }
IPRXMultiCommandLog *PRXBaseProjectService::getCommandLog() { return m_commandLog.get(); }
KDSModel PRXBaseProjectService::getProjModel() { return m_model; }
KDSModel PRXBaseProjectService::getConfigModel() { return m_configModel; }
void PRXBaseProjectService::setConfigModel(KDSModel model) { m_configModel = model; }
IPRXContextService *PRXBaseProjectService::getContextService() { return m_context; }
IPRXServiceFacade *PRXBaseProjectService::getServiceFacade() { return m_facade; }
IVNOProjectService *PRXBaseProjectService::getVNOProjectService() { return this; }
IVNOBizServiveRegionPluginFacade *PRXBaseProjectService::getRegionPluginFacade() const { return m_regionFacade; }
QString PRXBaseProjectService::getFileName() const { return m_fileName; }
void PRXBaseProjectService::setProjModel(KDSModel model) { m_model = model; }
void PRXBaseProjectService::setFileName(const QString &fileName) { m_fileName = fileName; }

IPRXFuncDataService *PRXBaseProjectService::getFuncDataService()
{
    if (!m_funcDataService) {
        auto service = std::make_unique<PRXBaseFuncDataService>(this);
        // The plug-in is loaded before the member is set, so an exception here frees the service
        // and leaves the next request to try again.
        service->LoadServicePlugin(m_regionFacade);
        m_funcDataService = service.release();
    }
    return m_funcDataService;
}

void PRXBaseProjectService::clearMultiCommandLog()
{
    if (m_commandLog)
        m_commandLog->clear();
}

void PRXBaseProjectService::createMultiCommandLog(const QString &fileName)
{
    m_commandLog = std::make_unique<PRXMultiCommandLog>(fileName);
}

void PRXBaseProjectService::setCommandLog(IPRXMultiCommandLog *log)
{
    // Deletes the log held before; passing null leaves the project without one.
    m_commandLog.reset(log);
}
