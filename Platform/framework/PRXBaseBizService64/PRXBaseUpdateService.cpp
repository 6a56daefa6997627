/*
 * Collects an upgrade's plug-ins into one container per interface and holds the state the
 * upgrade's steps share: models, old version, job id, classification and bid type. loadPlugins
 * goes through the facades of the plug-in list and notes a removal for each pointer it really
 * added; the destructor plays these removals back. Undo actions gather in a second list, which is
 * either run backwards after a failure or dropped by a commit. Context, provider, plug-in list and
 * progress form are borrowed pointers: nothing here deletes them.
 */
#include "PRXBaseUpdateService.h"

#include "IPRXAfterJobUpdatePlugin.h"
#include "IPRXAfterUpdateFuncDataInLoadPlugin.h"
#include "IPRXAfterUpdatePlugin.h"
#include "IPRXBeforeUpdateInLoadPlugin.h"
#include "IPRXBeforeUpdatePlugin.h"
#include "IPRXDataProvider.h"
#include "IPRXProgressForm.h"
#include "IVNOBizServiveRegionPluginFacade.h"
#include "IVNORegionPlugin.h"
#include "IVNOServicePluginFacade.h"
#include "PRXInstallPathUtils.h"
#include "PRXLogCategories.h"
#include "VNOException.h"

#include <exception>

namespace {

template<class T>
void registerInto(PRXPluginContainer<T> &container, IVNORegionPlugin *regionPlugin,
                  std::vector<std::function<void()>> &unregister)
{
    // The cast gives null for a null pointer as well as for a plug-in that does not implement T,
    // so the caller may try every container without asking first.
    T *plugin = dynamic_cast<T *>(regionPlugin);
    // A removal is noted only when appendUnique really added the pointer. A plug-in that somebody
    // else had registered before stays in the container when the region plug-ins are taken out.
    // The lambda holds the container by reference and must not outlive it.
    if (plugin && container.appendUnique(plugin))
        unregister.push_back([&container, plugin] { container.removeOne(plugin); });
}

} // namespace

// The containers stay empty until loadPlugins is called. That call cannot be made in here: a
// virtual hook called from a base constructor would not reach the override of a derived class.
PRXBaseUpdateService::PRXBaseUpdateService(IPRXContextService *context, IPRXDataProvider *provider,
                                           VNOList<IVNOServicePluginFacade *> *plugins)
    : m_context(context)
    , m_provider(provider)
    , m_plugins(plugins)
{
}

PRXBaseUpdateService::~PRXBaseUpdateService()
{
    // This has to happen in the destructor body, while the containers that the noted removals
    // refer to still exist.
    unregisterRegionPlugins();
}

KDSModel PRXBaseUpdateService::getOldProjModel() { return m_oldProjModel; }
KDSModel PRXBaseUpdateService::getNewProjModel() { return m_newProjModel; }

// The containers are members of the service: callers must not delete them, and the pointers are
// good only as long as the service lives.
PRXPluginContainer<IPRXBeforeUpdatePlugin> *PRXBaseUpdateService::getBeforeUpdatePluginContainer() { return &m_beforeUpdate; }
PRXPluginContainer<IPRXBeforeUpdateInLoadPlugin> *PRXBaseUpdateService::getBeforeUpdateInLoadPluginContainer() { return &m_beforeUpdateInLoad; }
PRXPluginContainer<IPRXAfterUpdatePlugin> *PRXBaseUpdateService::getAfterUpdatePluginContainer() { return &m_afterUpdate; }
PRXPluginContainer<IPRXAfterUpdateFuncDataInLoadPlugin> *PRXBaseUpdateService::getAfterUpdateFuncDataInLoadPluginContainer() { return &m_afterUpdateFuncDataInLoad; }
PRXPluginContainer<IPRXAfterJobUpdatePlugin> *PRXBaseUpdateService::getAfterJobUpdatePluginContainer() { return &m_afterJobUpdate; }
PRXPluginContainer<IPRXQueryDefTokenPlugin> *PRXBaseUpdateService::getQueryNeedUpdateCostListPluginContainer() { return &m_queryNeedUpdateCostList; }

void PRXBaseUpdateService::doQueryNeedUpdateCostList(int id, int &baseID, bool &isWanted)
{
    // The loop runs over a copy of the list, so a plug-in may register or remove plug-ins while it
    // answers without disturbing the iteration.
    const auto plugins = m_queryNeedUpdateCostList.plugins();
    for (IPRXQueryDefTokenPlugin *plugin : plugins) {
        // the service may sit in its own container: asking itself would never end
        if (plugin != static_cast<IPRXQueryDefTokenPlugin *>(this))
            plugin->doQueryNeedUpdateCostList(id, baseID, isWanted);
    }
}

void PRXBaseUpdateService::loadPlugins()
{
    if (m_pluginsLoaded)
        return;
    // Set before the registration starts, so a hook that calls loadPlugins again returns at once
    // instead of recursing.
    m_pluginsLoaded = true;
    // The order of these three calls is the order in which plug-ins enter the containers, and
    // doQueryNeedUpdateCostList asks them in that order. What the first hook registers comes ahead
    // of the region plug-ins and is not entered a second time by them.
    doRegistCommonPluginsBeforeRigons();
    registerRegionPlugins();
    doRegistCommonPluginsAfterRigons();
}

void PRXBaseUpdateService::doRegistCommonPluginsBeforeRigons() {}
void PRXBaseUpdateService::doRegistCommonPluginsAfterRigons() {}

void PRXBaseUpdateService::registerRegionPlugins()
{
    if (!m_plugins)
        return;
    for (int i = 0; i < m_plugins->count(); ++i) {
        IVNOServicePluginFacade *entry = m_plugins->at(i);
        // Null entries and entries without a region facade are passed over; the rest of the list
        // is still registered.
        IVNOBizServiveRegionPluginFacade *facade = entry ? entry->getRegionPluginFacade() : nullptr;
        if (!facade)
            continue;
        const QList<IVNORegionPlugin *> regionPlugins = facade->regionPlugins();
        for (IVNORegionPlugin *plugin : regionPlugins) {
            // One plug-in can land in several containers: one that implements the before-update
            // and the after-update interface is added twice, with two removals noted, and the
            // other four calls do nothing.
            registerInto(m_beforeUpdate, plugin, m_regionUnregister);
            registerInto(m_beforeUpdateInLoad, plugin, m_regionUnregister);
            registerInto(m_afterUpdate, plugin, m_regionUnregister);
            registerInto(m_afterUpdateFuncDataInLoad, plugin, m_regionUnregister);
            registerInto(m_afterJobUpdate, plugin, m_regionUnregister);
            registerInto(m_queryNeedUpdateCostList, plugin, m_regionUnregister);
        }
    }
}

void PRXBaseUpdateService::unregisterRegionPlugins()
{
    for (auto it = m_regionUnregister.rbegin(); it != m_regionUnregister.rend(); ++it)
        (*it)();
    // Emptying the list makes a further call harmless, as each removal runs once.
    m_regionUnregister.clear();
}

void PRXBaseUpdateService::setOldProjModel(KDSModel model)
{
    m_oldProjModel = model;
    // A version given to setOldVersion wins whichever of the two setters is called first, even if
    // the given value is -1. Without one, each new model replaces the version, and a null model
    // puts it back to -1.
    if (!m_hasOldVersion)
        m_oldVersion = model.isNull() ? -1 : PRXInstallPathUtils::versionStrToInt64(model.version());
}

void PRXBaseUpdateService::setNewProjModel(KDSModel model) { m_newProjModel = model; }
void PRXBaseUpdateService::setPopupProgressForm(IPRXProgressForm *progressForm) { m_progressForm = progressForm; }
IPRXProgressForm *PRXBaseUpdateService::getPopupProgressForm() const { return m_progressForm; }
qint64 PRXBaseUpdateService::getOldVersion() const { return m_oldVersion; }

void PRXBaseUpdateService::setOldVersion(qint64 version)
{
    m_oldVersion = version;
    m_hasOldVersion = true;
}

int PRXBaseUpdateService::getOldDataVersion() const
{
    // Dividing by 10^8 cuts off the last eight digits, which hold the third and fourth part:
    // 5230000000000 to 5230099999999 all give 52300. Negative values need their own branch,
    // because integer division would turn -1 into 0, which looks like a real version.
    return m_oldVersion < 0 ? -1 : int(m_oldVersion / Q_INT64_C(100000000));
}

int PRXBaseUpdateService::getJobID() const { return m_jobID; }
void PRXBaseUpdateService::setJobID(int jobID) { m_jobID = jobID; }

QString PRXBaseUpdateService::getClassificationID()
{
    // An empty text counts as not set, so setting an empty classification goes back to the
    // provider. The provider's answer is not kept: it is asked again on each call. Without a
    // provider the empty text is the answer.
    if (!m_classificationID.isEmpty() || !m_provider)
        return m_classificationID;
    return m_provider->getClassificationID();
}

void PRXBaseUpdateService::setClassificationID(const QString &classificationID) { m_classificationID = classificationID; }
PRXClassificationConfig *PRXBaseUpdateService::getBidClassificationConfig() { return &m_bidClassificationConfig; }
PRXBidType PRXBaseUpdateService::getBidType() const { return m_bidType; }
void PRXBaseUpdateService::setBidType(PRXBidType bidType) { m_bidType = bidType; }
IPRXContextService *PRXBaseUpdateService::getContextService() const { return m_context; }
IPRXDataProvider *PRXBaseUpdateService::getDataProvider() const { return m_provider; }
VNOList<IVNOServicePluginFacade *> *PRXBaseUpdateService::getServicePluginList() const { return m_plugins; }

void PRXBaseUpdateService::addUndoOnFailure(std::function<void()> undo)
{
    // An empty function is dropped here, because calling it in runUndoList would throw
    // std::bad_function_call.
    if (undo)
        m_undoOnFailure.push_back(std::move(undo));
}

void PRXBaseUpdateService::undoOnFailure()
{
    // The list is moved out before anything runs. An undo that itself calls addUndoOnFailure then
    // cannot invalidate the iterators of the running loop, and a second undoOnFailure does not
    // repeat the same actions.
    auto undos = std::move(m_undoOnFailure);
    m_undoOnFailure.clear();
    runUndoList(std::move(undos));
}

void PRXBaseUpdateService::runUndoList(std::vector<std::function<void()>> undos)
{
    // Newest first matters when two steps wrote to the same place. If a value went from A to B and
    // then to C, the undos restore B and then A; in the order of writing they would end at B.
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
        // the failure that brought us here is what the caller reports; a failing undo must not hide it
        try {
            (*it)();
        } catch (const VNOException &e) {
            qCWarning(prxLog, "undo of a failed upgrade failed: %s", qUtf8Printable(e.getMessage()));
        } catch (const std::exception &e) {
            qCWarning(prxLog, "undo of a failed upgrade failed: %s", e.what());
        }
    }
}

// The actions are discarded without being run, so an undoOnFailure after this has nothing to take
// back. Call it only once the files are really saved.
void PRXBaseUpdateService::commitUndoOnFailure() { m_undoOnFailure.clear(); }

void PRXBaseUpdateService::reportProgress(const QString &text, int percent)
{
    // The form is optional: without one, progress is silently dropped and the upgrade runs on.
    if (m_progressForm)
        m_progressForm->setProgress(text, percent);
}
