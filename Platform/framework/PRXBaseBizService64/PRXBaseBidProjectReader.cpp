/*
 * Turns a bid file or folder into a data provider that the caller owns, upgrading the files first
 * when the bid or one of its job or editor files is older than the program. The two reads differ
 * only in how the provider is loaded; both then go through finishRead, which checks versions,
 * upgrades, reloads and hands job models to their bid nodes, in that order. The small methods in
 * between supply the version, the update manager and the hooks that finishRead calls. A unique_ptr
 * holds the provider until the last step, so a failed read frees it.
 */
#include "PRXBaseBidProjectReader.h"

#include "IPRXJobFileInfo.h"
#include "KDSException.h"
#include "KDSModelFile.h"
#include "KDSTable.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "PRXShareKDSUtils.h"
#include "PRXUpdateServiceMgr.h"
#include "PlatformTrace.h"
#include "VNOFileUtils.h"

namespace {

// Password and listener are set before loading so that they are in place while the files are read.
// A failed load destroys the provider and answers null; on success the raw pointer carries
// ownership, and the caller must wrap or delete it.
IPRXBidDataProvider *loadProvider(const QString &source, IPRXUpdateProgressPlugin *plugin, const QString &password,
                                  bool fromPath)
{
    auto provider = std::make_unique<PRXBaseBidDataProvider>();
    provider->setPassWord(password);
    provider->setOnBidOpenEvent(plugin);
    const bool loaded = fromPath ? provider->loadFromPath(source) : provider->loadFromFile(source, true);
    return loaded ? provider.release() : nullptr;
}

/// Whether a job or editor file of the bid was written by an older program. Only the start of each
/// file is read; a file that cannot be read is left to the open of that job to report.
bool hasOldJobFile(IPRXBidDataProvider *provider, const QString &programVersion)
{
    // finishRead gets here only when the bid file itself is current. Three jobs, a bid editor and
    // two building editors give six paths, and the first older one ends the search.
    QStringList files;
    for (int i = 0; i < provider->getJobCount(); ++i)
        files << provider->getJobFileInfos(i)->getPRXFile();
    if (!provider->getBidEditorFile().isEmpty())
        files << provider->getBidEditorFile();
    for (int i = 0; i < provider->getBuildingEditorCount(); ++i)
        files << provider->getBuildingEditorFileInfos(i)->getPRXFile();
    for (const QString &file : qAsConst(files)) {
        if (!fileExists(file))
            continue;
        // The try sits inside the loop so that one unreadable file does not stop the check of the
        // files after it.
        try {
            if (prxIsOlderVersion(KDSModelFile::readVersion(file), programVersion))
                return true;
        } catch (const KDSException &) {
        }
    }
    return false;
}

} // namespace

// Both pointers are kept as given and later passed to the update manager, so they must stay valid
// as long as this reader reads.
PRXBaseBidProjectReader::PRXBaseBidProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
    : m_context(context)
    , m_plugins(plugins)
{
}

PRXBaseBidProjectReader::PRXBaseBidProjectReader(const PRXBaseBidProjectReader &other) = default;
PRXBaseBidProjectReader &PRXBaseBidProjectReader::operator=(const PRXBaseBidProjectReader &other) = default;
PRXBaseBidProjectReader::~PRXBaseBidProjectReader() = default;

KDSModel PRXBaseBidProjectReader::getBidModel() { return m_bidModel; }
void PRXBaseBidProjectReader::setOnQueryPassword(IPRXQueryPasswordPlugin *plugin) { m_queryPassword = plugin; }
void PRXBaseBidProjectReader::setOnOpenProgress(IPRXUpdateProgressPlugin *plugin) { m_openProgress = plugin; }
void PRXBaseBidProjectReader::setUpdateProgressForm(IPRXProgressForm *progressForm) { m_updateProgressForm = progressForm; }
IPRXProgressForm *PRXBaseBidProjectReader::getUpdateProgressForm() { return m_updateProgressForm; }
IPRXContextService *PRXBaseBidProjectReader::getContextService() const { return m_context; }
VNOList<IVNOServicePluginFacade *> *PRXBaseBidProjectReader::getServicePluginList() const { return m_plugins; }
IPRXQueryPasswordPlugin *PRXBaseBidProjectReader::getOnQueryPassword() const { return m_queryPassword; }
IPRXUpdateProgressPlugin *PRXBaseBidProjectReader::getOnOpenProgress() const { return m_openProgress; }
// Both version checks in finishRead compare against this answer, so changing it moves the point at
// which files count as old.
QString PRXBaseBidProjectReader::getProgramVersion() { return c_sPRXProgramVersion; }
bool PRXBaseBidProjectReader::isCustomRecover() { return false; }
IPRXUpdateService *PRXBaseBidProjectReader::createBidUpdateService() { return nullptr; }
void PRXBaseBidProjectReader::filterLogFiles(QStringList &) {}

void PRXBaseBidProjectReader::doBeforeUpdateBid(IPRXBidDataProvider *)
{
    PlatformTrace::record(QStringLiteral("PRXBaseBidProjectReader::doBeforeUpdateBid()"));
}

// Called once the manager has its progress form and before runUpdate, so what is registered here
// takes part in the upgrade.
void PRXBaseBidProjectReader::queryUpdateServicePlugin(PRXUpdateServiceMgr *)
{
    PlatformTrace::record(QStringLiteral("PRXBaseBidProjectReader::queryUpdateServicePlugin()"));
}

void PRXBaseBidProjectReader::syncPRXModelToBid(KDSRecord bidNode, KDSModel)
{
    PlatformTrace::record(QStringLiteral("PRXBaseBidProjectReader::syncPRXModelToBid(%1)").arg(bidNode.id()));
}

// With true, finishRead loads the job file of every node it finds, although the hook above records
// only the node's id. Answering false for a node saves that load.
bool PRXBaseBidProjectReader::needsPRXModelToBid(KDSRecord) { return true; }

IPRXBidDataProvider *PRXBaseBidProjectReader::loadBidDataProvider(const QString &fileName,
                                                                  IPRXUpdateProgressPlugin *plugin,
                                                                  const QString &password)
{
    return loadProvider(fileName, plugin, password, false);
}

IPRXBidDataProvider *PRXBaseBidProjectReader::loadBidDataProviderFromPath(const QString &path,
                                                                          IPRXUpdateProgressPlugin *plugin,
                                                                          const QString &password)
{
    return loadProvider(path, plugin, password, true);
}

// The caller owns the new manager. finishRead accepts null too: it then skips the upgrade and
// continues with the files as they are.
PRXUpdateServiceMgr *PRXBaseBidProjectReader::creatUpdateServiceMgr(IPRXContextService *context,
                                                                    VNOList<IVNOServicePluginFacade *> *plugins,
                                                                    IPRXDataProvider *provider)
{
    return new PRXUpdateServiceMgr(context, plugins, provider);
}

bool PRXBaseBidProjectReader::read(const QString &fileName, IPRXBidDataProvider *&provider, const QString &password,
                                   bool &isUpdated, bool, bool, bool, bool, bool)
{
    // Both outputs are reset before loading, so a load that fails leaves the caller with null and
    // false rather than old values.
    provider = nullptr;
    isUpdated = false;
    std::unique_ptr<IPRXBidDataProvider> loaded(loadBidDataProvider(fileName, m_openProgress, password));
    return finishRead(std::move(loaded), provider, isUpdated);
}

bool PRXBaseBidProjectReader::readFromPath(const QString &path, IPRXBidDataProvider *&provider, const QString &password,
                                           bool &isUpdated)
{
    provider = nullptr;
    isUpdated = false;
    std::unique_ptr<IPRXBidDataProvider> loaded(loadBidDataProviderFromPath(path, m_openProgress, password));
    return finishRead(std::move(loaded), provider, isUpdated);
}

bool PRXBaseBidProjectReader::finishRead(std::unique_ptr<IPRXBidDataProvider> loaded, IPRXBidDataProvider *&provider,
                                         bool &isUpdated)
{
    if (!loaded)
        return false;
    // old job files under a current bid file are upgraded too
    if (prxIsOlderVersion(loaded->getReadOnlyBidModel().version(), getProgramVersion())
        || hasOldJobFile(loaded.get(), getProgramVersion())) {
        // Runs before the manager exists, while the provider still holds the files as they were
        // read.
        doBeforeUpdateBid(loaded.get());
        std::unique_ptr<PRXUpdateServiceMgr> manager(creatUpdateServiceMgr(m_context, m_plugins, loaded.get()));
        if (manager) {
            manager->setUpdateProgressForm(m_updateProgressForm);
            queryUpdateServicePlugin(manager.get());
            isUpdated = manager->runUpdate();
            // The manager works with this provider, so it is destroyed before the reload replaces
            // the provider's content.
            manager.reset();
            // After an upgrade the provider is read again from its bid file, also when it first
            // came from a folder, so the steps below use the upgraded data. Without an upgrade the
            // loaded data stay.
            if (isUpdated && !loaded->loadFromFile(loaded->getBidFile(), true))
                return false;
        }
    }
    // A bid model without a node table skips the loop, and the read still succeeds.
    const KDSTable nodes = loaded->getReadOnlyBidModel().findTable(dbnBusinessDB, ptnBidNode);
    for (int i = 0; !nodes.isNull() && i < loaded->getJobCount(); ++i) {
        const IPRXJobFileInfo *info = loaded->getJobFileInfos(i);
        // Job file and node are matched by id, not by position. A job whose id has no node is
        // passed over.
        const KDSRecord node = nodes.findByID(info->getJobID());
        // a job file is read only for a hook that uses its model: a bid of many units reads fast
        if (!node.isNull() && fileExists(info->getPRXFile()) && needsPRXModelToBid(node))
            syncPRXModelToBid(node, PRXShareKDSUtils::loadKDSModel(info->getPRXFile(), false, true, false, false));
    }
    // Set only on success, so a failed read keeps the model of the previous one.
    m_bidModel = loaded->getReadOnlyBidModel();
    // Ownership passes on only after the hooks have run; an exception thrown by one of them still
    // frees the provider.
    provider = loaded.release();
    return true;
}
