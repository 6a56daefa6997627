/*
 * Opens, saves and closes the model of one job and keeps the triggers on that model in step with
 * its open state. openProjModel settles the file and the model, stores them, attaches the triggers
 * and runs the plug-ins last; closeProjModel takes the attachments off again. Attaching and
 * detaching both work on the current model, so the model may be exchanged only after a close. The
 * service plug-in has to be set before a model is opened or a caption changed, otherwise its hooks
 * are skipped.
 */
#include "PRXBaseJobProjectService.h"

#include "IPRXAfterChangeProjectCaptionPlugin.h"
#include "IPRXAfterServiceOpenModelPlugin.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobDataProvider.h"
#include "IPRXJobOption.h"
#include "IPRXJobProjectServicePlugin.h"
#include "PRXBizServiceMakers_p.h"
#include "PRXEnums.h"
#include "PRXException.h"
#include "PRXJobContextProxy.h"
#include "PRXJobInfo.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PRXQuantityExprAfterFieldUpdate.h"
#include "PRXShareKDSUtils.h"
#include "PRXShareTriggerUtils.h"
#include "PlatformTrace.h"
#include "VNOFileUtils.h"

namespace {
const QString c_sCommandLogName = QStringLiteral("multiCommandLog.log");
const QString c_sQuantityExpr = QStringLiteral("QuantityExpr");

// The members are references, so the strings named in the table below must live as long as the
// table itself.
struct QuantityExprTrigger
{
    const QString &table;
    const QString &description;
};

// the tables whose QuantityExpr the framework watches, each with the description of its attachment
const QuantityExprTrigger c_quantityExprTriggers[] = {
    {ptnFBFXBQItem, FBFXBQItem_QuantityExpr_TriggerDescription},
    {ptnCSXMMeasureItem, CSXMMeasureItem_QuantityExpr_TriggerDescription},
    {ptnFBFXNormItem, FBFXNormItem_QuantityExpr_TriggerDescription},
    {ptnCSXMNormItem, CSXMNormItem_QuantityExpr_TriggerDescription},
};

void trace(const char *operation)
{
    PlatformTrace::record(QStringLiteral("PRXBaseJobProjectService::%1()").arg(QLatin1String(operation)));
}
} // namespace

// The id is taken from the record once: a record with id 12 gives 12, a null record gives -1. A
// later setBidNodeRecord does not change it; that takes setID.
PRXBaseJobProjectService::PRXBaseJobProjectService(IPRXServiceFacade *facade, IPRXContextService *context,
                                                   IPRXProjectService *owner,
                                                   IVNOBizServiveRegionPluginFacade *regionFacade, KDSRecord jobNode)
    : PRXBaseProjectService(facade, context, regionFacade)
    , m_owner(owner)
    , m_bidNode(jobNode)
    , m_id(jobNode.isNull() ? -1 : jobNode.id())
{
}

PRXBaseJobProjectService::~PRXBaseJobProjectService()
{
    // a job deleted without being closed must not leave the trigger attached to a model that lives on
    detachQuantityExprTrigger();
}

// Calling it again replaces the earlier plug-in, and pointers to that one must no longer be used.
IPRXJobProjectServicePlugin *PRXBaseJobProjectService::initServicePlugin()
{
    const auto maker = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().jobProjectServicePlugin,
                                                     "job project service plug-ins");
    setServicePlugin(maker(getRegionPluginFacade()));
    return m_servicePlugin.get();
}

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

// Pauses nest: each begin pushes its type, and syncing stays paused until as many ends have
// followed.
void PRXBaseJobProjectService::beginPauseSyncToBid(int type)
{
    m_pauseSyncTypes.append(type);
}

// An end without a matching begin is ignored, since removing from an empty list is not allowed.
void PRXBaseJobProjectService::endPauseSyncToBid()
{
    if (!m_pauseSyncTypes.isEmpty())
        m_pauseSyncTypes.removeLast();
}

bool PRXBaseJobProjectService::isPauseSyncToBid() { return !m_pauseSyncTypes.isEmpty(); }

// The innermost pause decides. After begin 1 and begin 2 the answer is 2, after one end it is 1,
// and after the second end pstNone.
int PRXBaseJobProjectService::getPauseSyncType() const
{
    return m_pauseSyncTypes.isEmpty() ? pstNone : m_pauseSyncTypes.last();
}

IPRXJobOption *PRXBaseJobProjectService::getJobOption()
{
    if (!m_jobOption) {
        // The member is set before the plug-ins are loaded, so a call back to getJobOption during
        // loading gets this object and does not make a second one.
        m_jobOption = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().jobOption, "job options")(this);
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

IPRXBidProjectService *PRXBaseJobProjectService::getBidProjectService()
{
    // A service set explicitly wins over the owner. Without one, the result is null when the owner
    // is null or is not a bid project service.
    return m_bidProjectService ? m_bidProjectService : dynamic_cast<IPRXBidProjectService *>(m_owner);
}

void PRXBaseJobProjectService::resourceAttachEvents() { trace("resourceAttachEvents"); }
void PRXBaseJobProjectService::resourceDetachEvents() { trace("resourceDetachEvents"); }
void PRXBaseJobProjectService::initResTrigger() { trace("initResTrigger"); }
void PRXBaseJobProjectService::initOberseverFields() { trace("initOberseverFields"); }
void PRXBaseJobProjectService::applyHTsyncJS() { trace("applyHTsyncJS"); }

void PRXBaseJobProjectService::attachTriggers()
{
    trace("attachTriggers");
    // One handler serves all four tables. It is kept in a member because detaching has to present
    // the same event that was attached.
    if (!m_quantityExprTrigger)
        m_quantityExprTrigger = std::make_unique<PRXQuantityExprAfterFieldUpdate>();
    for (const QuantityExprTrigger &trigger : c_quantityExprTriggers)
        PRXShareTriggerUtils::attachAfterFieldUpdate(getProjModel(), pdnBusinessDB, trigger.table, c_sQuantityExpr,
                                                     m_quantityExprTrigger->event(), trigger.description);
}

// Leaves the handler null, so the next attachTriggers makes a new one.
void PRXBaseJobProjectService::detachTriggers()
{
    trace("detachTriggers");
    detachQuantityExprTrigger();
}

void PRXBaseJobProjectService::detachQuantityExprTrigger()
{
    // A null handler means nothing is attached. This makes a second call harmless, as when the
    // destructor follows a normal close.
    if (!m_quantityExprTrigger)
        return;
    // by the event: attachments a product switched off by description are gone already
    for (const QuantityExprTrigger &trigger : c_quantityExprTriggers)
        PRXShareTriggerUtils::detachAfterFieldUpdate(getProjModel(), pdnBusinessDB, trigger.table, c_sQuantityExpr,
                                                     m_quantityExprTrigger->event());
    // Freed only after the loop, because the event that identifies the attachments is taken from
    // this object.
    m_quantityExprTrigger.reset();
}

// The provider passes to this service, also when opening fails. An exception while the file and
// model are being settled leaves the earlier model and provider in place, but an open job has been
// closed by then.
void PRXBaseJobProjectService::openProjModel(IPRXJobDataProvider *provider, KDSModel model, const QString &fileName)
{
    // Passing the current provider again, as in a reopen with getJobProvider, leaves this empty;
    // otherwise two owners would delete the same object.
    std::unique_ptr<IPRXJobDataProvider> owned(provider != m_provider.get() ? provider : nullptr);
    // Has to come before setProjModel, since detaching looks at the current model. After the
    // exchange it would search the new model and leave the triggers on the old one.
    if (m_isOpen)
        closeProjModel();
    QString file = normalizePath(fileName);
    // A file name given by the caller takes priority; the provider's job file is used only when
    // that name is empty.
    if (file.isEmpty() && provider)
        file = provider->getJobKDSFile();
    // A model passed in is taken without reading the file, so only a missing model makes an empty
    // file name an error.
    if (model.isNull()) {
        if (file.isEmpty())
            throw PRXException(QStringLiteral("the job has neither a model nor a file to open"), -1);
        model = PRXShareKDSUtils::loadKDSModel(file, false, false, false, false);
    }
    // Skipped when nothing was taken over: moving an empty pointer in would delete the provider
    // already held.
    if (owned)
        m_provider = std::move(owned);
    setProjModel(model);
    setFileName(file);
    // Reset before the hooks run, so a change that one of them reports through setDataChanged is
    // not lost.
    m_dataChanged = false;
    // open before the hooks run, so that a close detaches whatever they attached, also after a failure
    m_isOpen = true;
    createMultiCommandLog(c_sCommandLogName);
    initResTrigger();
    // the fields of the last open may differ (the tax method can change while the job is closed)
    m_observerFields.clear();
    initOberseverFields();
    attachTriggers();
    resourceAttachEvents();
    // The plug-ins come last and find the model, the file name and the triggers already in place.
    if (m_servicePlugin) {
        // The loop runs over a local list, so a plug-in that changes the container does not
        // disturb it.
        const QVector<IPRXAfterServiceOpenModelPlugin *> plugins =
            m_servicePlugin->getAfterServiceOpenModelPluginContainer()->plugins();
        for (IPRXAfterServiceOpenModelPlugin *plugin : plugins)
            plugin->doAfterServiceOpenModel(this);
    }
}

// Removes the attachments but keeps the model, file name and provider, so save still works on a
// closed job. Unsaved changes are not written, and the changed flag stays as it was.
void PRXBaseJobProjectService::closeProjModel()
{
    if (!m_isOpen)
        return;
    // Cleared first, so a close called again from one of the detach steps returns at once.
    m_isOpen = false;
    // Reverse order of opening: the resource events were attached after the triggers and go before
    // them.
    resourceDetachEvents();
    detachTriggers();
}

// Works from the stored model and file whether or not the job is open. Failure is reported by an
// exception; the return value is true in every other case.
bool PRXBaseJobProjectService::save(bool, bool)
{
    // The provider's file comes first. With b.kds in the provider and a.kds as the service's file
    // name, b.kds is written; a.kds is used only if the provider is missing or names no file.
    const QString file = m_provider && !m_provider->getJobKDSFile().isEmpty() ? m_provider->getJobKDSFile() : getFileName();
    if (getProjModel().isNull() || file.isEmpty())
        throw PRXException(QStringLiteral("the job has no model or no file to save to"), -1);
    PRXKDSUtils::saveModelToFile(getProjModel(), file, false, nullptr);
    // Reached only when the write did not throw, so after a failed save the job still counts as
    // changed.
    m_dataChanged = false;
    return true;
}

void PRXBaseJobProjectService::setJobFileName(const QString &fileName)
{
    setFileName(normalizePath(fileName));
    // The provider has to learn the new name too, because save prefers its file and would
    // otherwise keep writing to the old one.
    if (m_provider)
        m_provider->setJobKDSFile(fileName);
}

void PRXBaseJobProjectService::setProjectCaption(const QString &caption)
{
    // Stored before the plug-ins run, so getProjectCaption already answers the new caption inside
    // them. The old value is not compared, so setting the same caption twice notifies them twice.
    m_caption = caption;
    if (!m_servicePlugin)
        return;
    const QVector<IPRXAfterChangeProjectCaptionPlugin *> plugins =
        m_servicePlugin->getAfterChangeProjectCaptionPluginContainer()->plugins();
    for (IPRXAfterChangeProjectCaptionPlugin *plugin : plugins)
        plugin->doAfterChangeProjectCaption(this, caption);
}
