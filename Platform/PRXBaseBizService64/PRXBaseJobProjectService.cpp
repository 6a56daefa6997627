/*
 * Keeps one job of a project: its model, file name, data provider, bid node and the helpers built
 * around them. openProjModel settles the file, loads or takes the model, and then runs the log,
 * trigger and plug-in steps; closeProjModel runs the detaching steps, and the open flag pairs the
 * two. save prefers the provider's file to the service's own. Plug-ins take part through the
 * service plug-in, which has to be set before a job is opened or its caption changed for its hooks
 * to run.
 */
#include "PRXBaseJobProjectService.h"

#include "IPRXAfterChangeProjectCaptionPlugin.h"
#include "IPRXAfterServiceOpenModelPlugin.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobDataProvider.h"
#include "PRXEnums.h"
#include "PRXException.h"
#include "PRXJobContextProxy.h"
#include "PRXJobInfo.h"
#include "PRXJobOption.h"
#include "PRXJobProjectServicePlugin.h"
#include "PRXKDSUtils.h"
#include "PRXShareKDSUtils.h"
#include "PlatformTrace.h"
#include "VNOFileUtils.h"

namespace {
const QString c_sCommandLogName = QStringLiteral("multiCommandLog.log");

// trace("attachTriggers") records "PRXBaseJobProjectService::attachTriggers()". The class name is
// fixed, so calls on an object of a derived class are recorded under it too.
void trace(const char *operation)
{
    PlatformTrace::record(QStringLiteral("PRXBaseJobProjectService::%1()").arg(QLatin1String(operation)));
}
} // namespace

// A null node gives the id -1. The id is taken once, here; setBidNodeRecord does not refresh it.
PRXBaseJobProjectService::PRXBaseJobProjectService(IPRXServiceFacade *facade, IPRXContextService *context,
                                                   IPRXProjectService *owner,
                                                   IVNOBizServiveRegionPluginFacade *regionFacade, KDSRecord jobNode)
    : PRXBaseProjectService(facade, context, regionFacade)
    , m_owner(owner)
    , m_bidNode(jobNode)
    , m_id(jobNode.isNull() ? -1 : jobNode.id())
{
}

PRXBaseJobProjectService::~PRXBaseJobProjectService() = default;

IPRXJobProjectServicePlugin *PRXBaseJobProjectService::initServicePlugin()
{
    setServicePlugin(new PRXJobProjectServicePlugin(getRegionPluginFacade()));
    return m_servicePlugin.get();
}

// Takes ownership and releases the former plug-in, so pointers handed out earlier by
// getServicePlugin or initServicePlugin become invalid.
void PRXBaseJobProjectService::setServicePlugin(IPRXJobProjectServicePlugin *plugin)
{
    m_servicePlugin.reset(plugin);
}

IPRXJobProjectServicePlugin *PRXBaseJobProjectService::getServicePlugin() { return m_servicePlugin.get(); }
void PRXBaseJobProjectService::setPRXServicePluginFunction(IPRXServicePluginFunction *function) { m_servicePluginFunction = function; }
IPRXServicePluginFunction *PRXBaseJobProjectService::getPRXServicePluginFunction() const { return m_servicePluginFunction; }
KDSRecord PRXBaseJobProjectService::getBidNodeRecord() { return m_bidNode; }
void PRXBaseJobProjectService::setBidNodeRecord(KDSRecord bidNode) { m_bidNode = bidNode; }
IPRXJobDataProvider *PRXBaseJobProjectService::getJobProvider() { return m_provider.get(); }
int PRXBaseJobProjectService::getID() { return m_id; }
void PRXBaseJobProjectService::setID(int id) { m_id = id; }
int PRXBaseJobProjectService::getJobServiceMode() { return m_jobServiceMode; }
void PRXBaseJobProjectService::setJobServiceMode(int mode) { m_jobServiceMode = mode; }
bool PRXBaseJobProjectService::getIsCurUsed() { return m_isCurUsed; }
void PRXBaseJobProjectService::setIsCurUsed(bool isUsed) { m_isCurUsed = isUsed; }
int PRXBaseJobProjectService::getJobServiceType() { return m_jobServiceType; }
void PRXBaseJobProjectService::setJobServiceType(int type) { m_jobServiceType = type; }
IPRXProjectService *PRXBaseJobProjectService::getOwner() { return m_owner; }
bool PRXBaseJobProjectService::getDataChanged() { return m_dataChanged; }
void PRXBaseJobProjectService::setDataChanged(bool isChanged) { m_dataChanged = isChanged; }
IPRXProgressForm *PRXBaseJobProjectService::getProgressForm() const { return m_progressForm; }
void PRXBaseJobProjectService::setProgressForm(IPRXProgressForm *progressForm) { m_progressForm = progressForm; }
bool PRXBaseJobProjectService::isOpen() const { return m_isOpen; }
void PRXBaseJobProjectService::setBidProjectService(IPRXBidProjectService *bidProjectService) { m_bidProjectService = bidProjectService; }
QString PRXBaseJobProjectService::getProjectCaption() const { return m_caption; }
QStringList PRXBaseJobProjectService::getObserverFields() const { return m_observerFields; }

// Pauses nest as a stack: after begin(1) and begin(2) the type in force is 2, one end brings 1
// back, and a second end resumes the synchronisation.
void PRXBaseJobProjectService::beginPauseSyncToBid(int type)
{
    m_pauseSyncTypes.append(type);
}

void PRXBaseJobProjectService::endPauseSyncToBid()
{
    // An end without a matching begin is ignored.
    if (!m_pauseSyncTypes.isEmpty())
        m_pauseSyncTypes.removeLast();
}

bool PRXBaseJobProjectService::isPauseSyncToBid() { return !m_pauseSyncTypes.isEmpty(); }

int PRXBaseJobProjectService::getPauseSyncType() const
{
    return m_pauseSyncTypes.isEmpty() ? pstNone : m_pauseSyncTypes.last();
}

// Built at the first request and kept. The region plug-in is loaded once, right after the
// construction, so every caller gets options that have it loaded.
IPRXJobOption *PRXBaseJobProjectService::getJobOption()
{
    if (!m_jobOption) {
        m_jobOption = std::make_unique<PRXJobOption>(this);
        m_jobOption->LoadServicePlugin(getRegionPluginFacade());
    }
    return m_jobOption.get();
}

IPRXJobInfo *PRXBaseJobProjectService::getJobInfo()
{
    if (!m_jobInfo)
        m_jobInfo = std::make_unique<PRXJobInfo>(this);
    return m_jobInfo.get();
}

IPRXJobContextProxy *PRXBaseJobProjectService::getJobContextProxy()
{
    if (!m_jobContextProxy)
        m_jobContextProxy = std::make_unique<PRXJobContextProxy>(this);
    return m_jobContextProxy.get();
}

// A bid service set explicitly wins. Otherwise the owner is used if it is one; the cast gives null
// for an owner of another type or for none, so callers have to check the result.
IPRXBidProjectService *PRXBaseJobProjectService::getBidProjectService()
{
    return m_bidProjectService ? m_bidProjectService : dynamic_cast<IPRXBidProjectService *>(m_owner);
}

void PRXBaseJobProjectService::resourceAttachEvents() { trace("resourceAttachEvents"); }
void PRXBaseJobProjectService::resourceDetachEvents() { trace("resourceDetachEvents"); }
void PRXBaseJobProjectService::initResTrigger() { trace("initResTrigger"); }
void PRXBaseJobProjectService::initOberseverFields() { trace("initOberseverFields"); }
void PRXBaseJobProjectService::applyHTsyncJS() { trace("applyHTsyncJS"); }

void PRXBaseJobProjectService::attachTriggers()
{
    // TODO(lead): attach the framework's quantity-expression triggers on QuantityExpr of
    // ptnFBFXBQItem, ptnCSXMMeasureItem, ptnFBFXNormItem and ptnCSXMNormItem, with the descriptions
    // FBFXBQItem_QuantityExpr_TriggerDescription, CSXMMeasureItem_QuantityExpr_TriggerDescription,
    // FBFXNormItem_QuantityExpr_TriggerDescription and CSXMNormItem_QuantityExpr_TriggerDescription,
    // through PRXShareTriggerUtils once the engine's sinks are in.
    trace("attachTriggers");
}

void PRXBaseJobProjectService::detachTriggers()
{
    // TODO(lead): detach the four quantity-expression triggers attached by attachTriggers.
    trace("detachTriggers");
}

void PRXBaseJobProjectService::openProjModel(IPRXJobDataProvider *provider, KDSModel model, const QString &fileName)
{
    // A new provider is owned from here on, so an exception below deletes it and the caller must
    // not. The provider already held is left out, since a second owner would delete it twice.
    std::unique_ptr<IPRXJobDataProvider> owned(provider != m_provider.get() ? provider : nullptr);
    // The old job is closed while its model is still the current one, so that the detaching steps
    // meet the model they belong to.
    if (m_isOpen)
        closeProjModel();
    QString file = normalizePath(fileName);
    // The file name passed in wins, and the provider's file only fills in for an empty one. With a
    // ready model both may be empty.
    if (file.isEmpty() && provider)
        file = provider->getJobKDSFile();
    if (model.isNull()) {
        if (file.isEmpty())
            throw PRXException(QStringLiteral("the job has neither a model nor a file to open"), -1);
        // Loading comes before the members are changed: if it throws, the former provider, model
        // and file name are still in place, though a job that was open has been closed.
        model = PRXShareKDSUtils::loadKDSModel(file, false, false, false, false);
    }
    // A call without a provider, or with the current one, keeps the provider already held.
    if (owned)
        m_provider = std::move(owned);
    setProjModel(model);
    setFileName(file);
    m_dataChanged = false;
    // open before the hooks run, so that a close detaches whatever they attached, also after a failure
    m_isOpen = true;
    createMultiCommandLog(c_sCommandLogName);
    initResTrigger();
    initOberseverFields();
    attachTriggers();
    resourceAttachEvents();
    if (m_servicePlugin) {
        // The hooks come last, so they find the model, the file name and the open flag set. The
        // loop runs over its own copy of the list, which a hook that registers another plug-in
        // does not disturb. A hook that throws ends the loop, and the job stays open.
        const QVector<IPRXAfterServiceOpenModelPlugin *> plugins =
            m_servicePlugin->getAfterServiceOpenModelPluginContainer()->plugins();
        for (IPRXAfterServiceOpenModelPlugin *plugin : plugins)
            plugin->doAfterServiceOpenModel(this);
    }
}

void PRXBaseJobProjectService::closeProjModel()
{
    // Closing a job that is not open does nothing, so a repeated close records no second detach.
    if (!m_isOpen)
        return;
    // Cleared first, so that a call back into this method from the steps below returns at once.
    // The model and the provider are kept and can still be read after the close.
    m_isOpen = false;
    // The reverse of the order in openProjModel: the resource events were attached last and go
    // first.
    resourceDetachEvents();
    detachTriggers();
}

bool PRXBaseJobProjectService::save(bool, bool)
{
    const QString file = m_provider && !m_provider->getJobKDSFile().isEmpty() ? m_provider->getJobKDSFile() : getFileName();
    // A model opened without a file ends here unless a file name has been set since.
    if (getProjModel().isNull() || file.isEmpty())
        throw PRXException(QStringLiteral("the job has no model or no file to save to"), -1);
    PRXKDSUtils::saveModelToFile(getProjModel(), file, false, nullptr);
    // Reached only when the write did not throw, so a failed save leaves the job marked as
    // changed. Failures are thrown, and the return value is true in every other case.
    m_dataChanged = false;
    return true;
}

void PRXBaseJobProjectService::setJobFileName(const QString &fileName)
{
    setFileName(normalizePath(fileName));
    // The provider has to learn the name too, because save asks it for the file before it falls
    // back on the service's own.
    if (m_provider)
        m_provider->setJobKDSFile(fileName);
}

void PRXBaseJobProjectService::setProjectCaption(const QString &caption)
{
    // Stored before the hooks run, so that a plug-in calling getProjectCaption already gets the
    // new text. The hooks run even when the caption is the same as before.
    m_caption = caption;
    if (!m_servicePlugin)
        return;
    const QVector<IPRXAfterChangeProjectCaptionPlugin *> plugins =
        m_servicePlugin->getAfterChangeProjectCaptionPluginContainer()->plugins();
    for (IPRXAfterChangeProjectCaptionPlugin *plugin : plugins)
        plugin->doAfterChangeProjectCaption(this, caption);
}
