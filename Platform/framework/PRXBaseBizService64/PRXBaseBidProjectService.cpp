/*
 * Holds one opened bid in memory: its model, its data provider, its options and the job services
 * opened from it. openBid must run first, because node lookups go through the project model and
 * file lookups through the provider that it sets. openJob and openBuildingEditor turn a node id
 * into a file, load it through openJobFile and keep the result in m_jobs; addJobServiceToBid goes
 * the other way and makes a node for a job that already exists. The pointers in m_jobs are raw but
 * owned, so an entry must leave the map through forceCloseJob, which closes and deletes it, or
 * through takeJob, which gives it back.
 */
#include "PRXBaseBidProjectService.h"

#include "IPRXBidDataProvider.h"
#include "IPRXBidOption.h"
#include "IPRXBidProjectServicePlugin.h"
#include "IPRXFuncDataService.h"
#include "IPRXJobDataProvider.h"
#include "IPRXJobFileInfo.h"
#include "IPRXJobProjectReader.h"
#include "IPRXJobService.h"
#include "IPRXServiceFacade.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "PRXBaseJobProjectService.h"
#include "PRXBidInfo.h"
#include "PRXBizServiceMakers_p.h"
#include "PRXConfigInfo.h"
#include "PRXException.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "PlatformTrace.h"
#include "VNOFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

const QString c_sNodeType = QStringLiteral("NodeType");
const QString c_sNodeName = QStringLiteral("NodeName");
const QString c_sGUID = QStringLiteral("GUID");
const QString c_sCode = QStringLiteral("Code");
const QString c_sContent = QStringLiteral("Content");
const QString c_sJobName = QStringLiteral("JobName");
const QString c_sCommandLogName = QStringLiteral("multiCommandLog.log");

// A missing or null PID gives -1, while a stored 0 comes back as 0, so callers that look for
// top-level rows must accept both.
int parentOf(const KDSRecord &record)
{
    return record.hasField(pfnPID) && !record.isNull(pfnPID) ? record.asInteger(pfnPID) : -1;
}

// The name a job brings into the bid: its option's job name, else the base name of its file.
QString jobNameOf(IPRXJobProjectService *projectService)
{
    const KDSTable options = projectService->getProjModel().findTable(pdnBusinessDB, ptnOption);
    if (!options.isNull() && options.recordCount() > 0 && options.record(0).hasField(c_sJobName)) {
        const QString name = options.record(0).asString(c_sJobName);
        if (!name.isEmpty())
            return name;
    }
    // The file name can be reached only through the framework's own project service class; another
    // implementation, or an empty file name, ends in the fixed name "Job".
    auto *base = dynamic_cast<PRXBaseJobProjectService *>(projectService);
    const QString fileName = base ? base->getFileName() : QString();
    return fileName.isEmpty() ? QStringLiteral("Job") : extractFileTemplName(fileName);
}

} // namespace

PRXBaseBidProjectService::PRXBaseBidProjectService(IPRXServiceFacade *facade, IPRXContextService *context,
                                                   IPRXService *owner, IVNOBizServiveRegionPluginFacade *regionFacade)
    : PRXBaseProjectService(facade, context, regionFacade)
    , m_owner(owner)
    , m_bidInfo(std::make_unique<PRXBidInfo>())
    , m_configInfo(std::make_unique<PRXConfigInfo>())
{
}

PRXBaseBidProjectService::~PRXBaseBidProjectService()
{
    // jobs know the bid through their owner: they go first, closed as a user would close them
    const QList<int> ids = m_jobs.keys();
    // The loop runs over a copy of the keys because forceCloseJob removes entries from m_jobs.
    // Inside the destructor the virtual call reaches this class's version, so an override in a
    // derived class does not run here.
    for (int id : ids)
        forceCloseJob(id);
    // The bid editor is not in m_jobs and needs its own close. It is deleted while the provider
    // and the options still exist.
    if (m_bidEditor)
        m_bidEditor->close();
    m_bidEditor.reset();
}

IPRXBidProjectServicePlugin *PRXBaseBidProjectService::initServicePlugin()
{
    const auto maker = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().bidProjectServicePlugin,
                                                     "bid project service plug-ins");
    setServicePlugin(maker(getRegionPluginFacade(), this));
    return m_servicePlugin.get();
}

void PRXBaseBidProjectService::setServicePlugin(IPRXBidProjectServicePlugin *plugin)
{
    // The plug-in held before is deleted here, so the pointer passed in must not be the one
    // already held.
    m_servicePlugin.reset(plugin);
}

IPRXBidProjectServicePlugin *PRXBaseBidProjectService::getServicePlugin() { return m_servicePlugin.get(); }
void PRXBaseBidProjectService::setPRXServicePluginFunction(IPRXServicePluginFunction *function) { m_servicePluginFunction = function; }
IPRXServicePluginFunction *PRXBaseBidProjectService::getPRXServicePluginFunction() const { return m_servicePluginFunction; }
IPRXBidInfo *PRXBaseBidProjectService::getBidInfo() { return m_bidInfo.get(); }
IPRXConfigInfo *PRXBaseBidProjectService::getConfigInfo() { return m_configInfo.get(); }
// Null until openBid has been given a provider.
IPRXBidDataProvider *PRXBaseBidProjectService::getBidDataProvider() { return m_provider.get(); }
KDSRecord PRXBaseBidProjectService::getCurBidNode(PRXCurType) { return m_curBidNode; }
void PRXBaseBidProjectService::setCurBidNode(KDSRecord bidNode) { m_curBidNode = bidNode; }
// Only looks the job up and never opens one; null means that the node has no open job.
IPRXJobService *PRXBaseBidProjectService::findJobService(int bidNodeID) { return m_jobs.value(bidNodeID); }
IPRXService *PRXBaseBidProjectService::getOwnerService() const { return m_owner; }
IPRXBidOption *PRXBaseBidProjectService::getBidOption() const { return m_bidOption.get(); }
QString PRXBaseBidProjectService::getPassWord() const { return m_password; }
bool PRXBaseBidProjectService::getDataChanged() const { return m_dataChanged; }
void PRXBaseBidProjectService::setDataChanged(bool isChanged) { m_dataChanged = isChanged; }
// Jobs from openJob, openBuildingEditor and addJobServiceToBid are listed; the bid editor is not.
QList<int> PRXBaseBidProjectService::getOpenJobIDs() const { return m_jobs.keys(); }

// The result is a null table when the model has no bid node table, so callers test isNull before
// they read rows.
KDSTable PRXBaseBidProjectService::bidNodeTable()
{
    return getProjModel().findTable(dbnBusinessDB, ptnBidNode);
}

bool PRXBaseBidProjectService::syncJobResToBid(KDSModel, KDSModel, int bidNodeID)
{
    PlatformTrace::record(QStringLiteral("PRXBaseBidProjectService::syncJobResToBid(%1)").arg(bidNodeID));
    return true;
}

void PRXBaseBidProjectService::openBid(IPRXBidDataProvider *provider, KDSModel model, const QString &fileName,
                                       const QString &password)
{
    // a provider the opening fails with is deleted, not kept
    std::unique_ptr<IPRXBidDataProvider> owned(provider != m_provider.get() ? provider : nullptr);
    // An explicit file name wins over the provider's bid file. The name may stay empty as long as
    // a model is passed in.
    const QString file = !fileName.isEmpty() ? normalizePath(fileName) : provider ? provider->getBidFile() : QString();
    if (model.isNull()) {
        if (file.isEmpty())
            throw PRXException(QStringLiteral("the bid has neither a model nor a file to open"), -1);
        model = PRXShareKDSUtils::loadKDSModel(file, false, false, false, false);
    }
    // The provider is taken over only after the model is there, so a failed load leaves the bid's
    // earlier provider, model and file name as they were. The raw pointer stays usable below,
    // since m_provider now holds the same object.
    if (owned)
        m_provider = std::move(owned);
    setProjModel(model);
    setFileName(file);
    m_password = password;
    m_dataChanged = false;
    createMultiCommandLog(c_sCommandLogName);
    LoadServicePlugin();
    // The factory method is virtual and returns an object that the caller owns; the options of an
    // earlier opening are deleted once the new ones exist.
    m_bidOption.reset(createBidOption());
    IPRXFuncDataService *funcData = getFuncDataService();
    const QString funcFile = provider ? provider->getFuncDataFile() : QString();
    // Function data is optional: without the service, a file name or the file itself, the opening
    // goes on and no function data model is set.
    if (funcData && !funcFile.isEmpty() && fileExists(funcFile))
        funcData->setFuncDataModel(PRXShareKDSUtils::loadKDSModel(funcFile, false, false, false, false));
}

// While the region functions and plug-ins load, m_bidOption is not yet set to the new object, so
// code called from here must not expect getBidOption to return it. If one of these steps throws,
// the local owner deletes the option.
IPRXBidOption *PRXBaseBidProjectService::createBidOption()
{
    auto option = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().bidOption, "bid options")(this);
    option->registerRegionOptionFunctions();
    option->LoadServicePlugin(getRegionPluginFacade());
    return option.release();
}

// A hook for derived classes. addJobServiceToBid calls it once the node is in the table, and an
// exception from it takes the node out again.
void PRXBaseBidProjectService::inheritHTType(KDSRecord bidNode)
{
    PlatformTrace::record(QStringLiteral("PRXBaseBidProjectService::inheritHTType(%1)").arg(bidNode.id()));
}

// openBid calls this with the model, file name and password already set but before
// createBidOption, so an override cannot rely on this bid's options yet.
void PRXBaseBidProjectService::LoadServicePlugin()
{
    PlatformTrace::record(QStringLiteral("PRXBaseBidProjectService::LoadServicePlugin()"));
}

QString PRXBaseBidProjectService::getTemplateHashOfJob(IPRXJobService *jobService)
{
    IPRXJobProjectService *projectService = jobService ? jobService->getJobProjectService() : nullptr;
    IPRXJobDataProvider *provider = projectService ? projectService->getJobProvider() : nullptr;
    return provider ? provider->getTemplateHash() : QString();
}

// The name parameter is a reference but is not changed: when a sibling already has the name, the
// adjusted one stands only in the returned record.
KDSRecord PRXBaseBidProjectService::addNewBidNode(QString &name, int parentID, int nodeType, int position, int id,
                                                  KDSTable)
{
    KDSTable nodes = bidNodeTable();
    if (nodes.isNull())
        throw PRXException(QStringLiteral("the bid model has no bid node table"), -1);
    // The record joins the table only at the insert or append below. An exception before that
    // leaves the table unchanged, and the name check needs no excluded id because the node cannot
    // meet itself.
    KDSRecord node = nodes.newRecord();
    if (id != -1)
        node.setID(id);
    node.setValue(c_sNodeType, nodeType);
    node.setValue(c_sNodeName, createUniqueNameInSameLevel(parentID, nodeType, name, -1));
    if (node.hasField(c_sGUID))
        node.setValue(c_sGUID, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A parent id of 0 or less means top level, and PID is then left unwritten.
    if (parentID > 0)
        node.setValue(pfnPID, parentID);
    // Position 0 is a real position, the front of the table; only -1 appends.
    if (position != -1)
        nodes.insert(position, node);
    else
        nodes.append(node);
    m_dataChanged = true;
    return node;
}

int PRXBaseBidProjectService::getInsertPos(int parentID, KDSTable table)
{
    const KDSTable nodes = table.isNull() ? bidNodeTable() : table;
    // An id without a row gives -1, which addNewBidNode reads as append; this is how a new
    // top-level node gets to the end.
    if (nodes.isNull() || nodes.findByID(parentID).isNull())
        return -1;
    QSet<int> subtree{parentID};
    // Starting from the parent's own row makes a childless parent give the position right behind
    // it.
    int last = nodes.findByID(parentID).recNo();
    // rows of a subtree may lie anywhere behind their parent; collect until no row joins any more
    bool grew = true;
    // Take rows 10, 11 (parent 10), 20 (top level) and 12 (parent 11), and ask for parent 10. The
    // first pass adds 11 and then 12, so last becomes 3; the second adds nothing, and the result
    // is 4. More passes are needed when a child lies before its parent. Each pass adds an id or
    // ends the loop, so even a circle of parents cannot keep it running.
    while (grew) {
        grew = false;
        for (int i = 0; i < nodes.recordCount(); ++i) {
            const KDSRecord row = nodes.record(i);
            if (!subtree.contains(row.id()) && subtree.contains(parentOf(row))) {
                subtree.insert(row.id());
                // The maximum is needed because a later pass can add a row that lies before one
                // already counted.
                last = std::max(last, i);
                grew = true;
            }
        }
    }
    return last + 1;
}

// The node type is ignored, so siblings of different types may not share a name either.
QString PRXBaseBidProjectService::createUniqueNameInSameLevel(int parentID, int, const QString &name, int excludeID)
{
    const KDSTable nodes = bidNodeTable();
    QSet<QString> taken;
    for (int i = 0; !nodes.isNull() && i < nodes.recordCount(); ++i) {
        const KDSRecord row = nodes.record(i);
        const int parent = parentOf(row);
        // Parent ids of 0 and below all count as the same top level, whichever of them a row
        // stores or the caller passes.
        const bool sameLevel = parent == parentID || (parentID <= 0 && parent <= 0);
        if (sameLevel && row.id() != excludeID && row.hasField(c_sNodeName))
            taken.insert(row.asString(c_sNodeName).toLower());
    }
    if (!taken.contains(name.toLower()))
        return name;
    // With "Road" and "road(1)" taken, asking for "Road" finds n = 1 in use and returns "Road(2)".
    // The suffix goes on the name as given, so a taken "Road(1)" becomes "Road(1)(1)". The set of
    // taken names is finite, so the loop ends.
    for (int n = 1;; ++n) {
        const QString candidate = name + QStringLiteral("(%1)").arg(n);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

// The returned job is open but not yet registered; the caller decides whether it goes into m_jobs
// or m_bidEditor. A file that the reader turns down gives null, while a missing facade, reader or
// job service throws.
std::unique_ptr<IPRXJobService> PRXBaseBidProjectService::openJobFile(KDSRecord bidNode, const QString &fileName,
                                                                      IPRXJobDataProvider *provider)
{
    IPRXServiceFacade *facade = getServiceFacade();
    if (!facade)
        throw PRXException(QStringLiteral("the bid project service has no service facade to open jobs with"), -1);
    std::unique_ptr<IPRXJobProjectReader> reader(facade->createJobProjectReader());
    if (!reader)
        throw PRXException(QStringLiteral("the service facade makes no job reader"), -1);
    // Reader and job work with a local copy, so the bid's own password stays as it is.
    QString password = m_password;
    if (!reader->read(fileName, password, false, false, true, false, KDSModel(), provider, false, false, false))
        return nullptr;
    std::unique_ptr<IPRXJobDataProvider> jobProvider(reader->getJobDataProvider());
    jobProvider->setJobID(bidNode.id());
    std::unique_ptr<IPRXJobService> job(facade->createJobService(bidNode, m_owner));
    if (!job)
        throw PRXException(QStringLiteral("the service facade makes no job service"), -1);
    IPRXJobProjectService *projectService = job->getJobProjectService();
    // The id and the configuration model are set before open, so that they are in place while the
    // job opens. The bid editor may come without a node and then gets the id -1.
    projectService->setID(bidNode.isNull() ? -1 : bidNode.id());
    projectService->setConfigModel(getConfigModel());
    job->open(jobProvider.release(), reader->getJobModel(), fileName, password, false, true);
    return job;
}

IPRXJobService *PRXBaseBidProjectService::openJob(KDSRecord bidNode)
{
    if (bidNode.isNull())
        return nullptr;
    // A node has at most one open job service; a repeated call returns the same object and does
    // not read the file again.
    if (IPRXJobService *open = m_jobs.value(bidNode.id()))
        return open;
    IPRXJobFileInfo *info = m_provider ? m_provider->findJobFileInfo(bidNode.id()) : nullptr;
    if (!info || !fileExists(info->getPRXFile()))
        return nullptr;
    std::unique_ptr<IPRXJobService> job = openJobFile(bidNode, info->getPRXFile(), nullptr);
    if (!job)
        return nullptr;
    // The entry is made while the unique_ptr still owns the job, so a failing insert does not leak
    // it.
    m_jobs.insert(bidNode.id(), job.get());
    return job.release();
}

IPRXJobService *PRXBaseBidProjectService::openJob(int bidNodeID)
{
    const KDSTable nodes = bidNodeTable();
    const KDSRecord node = nodes.isNull() ? KDSRecord() : nodes.findByID(bidNodeID);
    return node.isNull() ? nullptr : openJob(node);
}

IPRXJobService *PRXBaseBidProjectService::openBidEditor()
{
    if (m_bidEditor)
        return m_bidEditor.get();
    const QString file = m_provider ? m_provider->getBidEditorFile() : QString();
    if (file.isEmpty() || !fileExists(file))
        return nullptr;
    // The first row with node type 3 becomes the editor's node. Without such a row the record
    // stays null and the editor is opened all the same.
    KDSRecord node;
    const KDSTable nodes = bidNodeTable();
    for (int i = 0; !nodes.isNull() && i < nodes.recordCount() && node.isNull(); ++i) {
        if (nodes.record(i).asInteger(c_sNodeType) == 3)
            node = nodes.record(i);
    }
    // If the file cannot be read, the member stays null and the next call tries again.
    m_bidEditor = openJobFile(node, file, nullptr);
    return m_bidEditor.get();
}

IPRXJobService *PRXBaseBidProjectService::openBuildingEditor(int bidNodeID, IPRXJobDataProvider *provider, bool)
{
    // Building editors share m_jobs with ordinary jobs, so a job already open under this id is
    // returned, whichever method opened it.
    if (IPRXJobService *open = m_jobs.value(bidNodeID))
        return open;
    const KDSTable nodes = bidNodeTable();
    const KDSRecord node = nodes.isNull() ? KDSRecord() : nodes.findByID(bidNodeID);
    QString file = provider ? provider->getJobKDSFile() : QString();
    // The bid provider's list is searched only when the passed provider names no file, and the
    // search stops at the first entry that yields one.
    for (int i = 0; file.isEmpty() && m_provider && i < m_provider->getBuildingEditorCount(); ++i) {
        if (m_provider->getBuildingEditorFileInfos(i)->getJobID() == bidNodeID)
            file = m_provider->getBuildingEditorFileInfos(i)->getPRXFile();
    }
    // Unlike the bid editor, a building editor must have an existing node, since its id is the key
    // in m_jobs.
    if (node.isNull() || file.isEmpty() || !fileExists(file))
        return nullptr;
    std::unique_ptr<IPRXJobService> job = openJobFile(node, file, provider);
    if (!job)
        return nullptr;
    m_jobs.insert(bidNodeID, job.get());
    return job.release();
}

void PRXBaseBidProjectService::forceCloseJob(int bidNodeID)
{
    // The entry leaves the map before close runs, so a lookup during closing no longer finds the
    // job. An id without an open job does nothing.
    std::unique_ptr<IPRXJobService> job(m_jobs.take(bidNodeID));
    if (job)
        job->close();
}

IPRXJobService *PRXBaseBidProjectService::takeJob(int bidNodeID)
{
    return m_jobs.take(bidNodeID);
}

void PRXBaseBidProjectService::sortJobList_CachedFirst(QList<int> &bidNodeIDs)
{
    // The partition is stable, so both groups keep their order: with 3 and 7 open, the list 5, 7,
    // 2, 3 becomes 7, 3, 5, 2.
    std::stable_partition(bidNodeIDs.begin(), bidNodeIDs.end(), [this](int id) { return m_jobs.contains(id); });
}

void PRXBaseBidProjectService::deleteJobItemData(int bidNodeID)
{
    // The job is closed first, so that no open service is left working on a removed file. A file
    // that does not exist is no error, and the node's row stays in the table.
    forceCloseJob(bidNodeID);
    IPRXJobFileInfo *info = m_provider ? m_provider->findJobFileInfo(bidNodeID) : nullptr;
    if (info && fileExists(info->getPRXFile()) && !QFile::remove(normalizePath(info->getPRXFile())))
        throw PRXException(QStringLiteral("the job file \"%1\" cannot be removed").arg(info->getPRXFile()), -1);
}

// The job changes owner only at the insert into m_jobs near the end. When an exception leaves this
// method before that, the job still belongs to the caller.
KDSRecord PRXBaseBidProjectService::addJobServiceToBid(IPRXJobService *jobService, int parentID, int insertPos, bool,
                                                       int nodeID, bool, int nodeType, int, bool, bool, bool)
{
    if (!jobService)
        throw PRXException(QStringLiteral("there is no job service to add to the bid"), -1);
    IPRXJobProjectService *projectService = jobService->getJobProjectService();
    const KDSTable nodes = bidNodeTable();
    QString name = jobNameOf(projectService);
    const int position = insertPos != -1 ? insertPos : getInsertPos(parentID, nodes);
    // A node type of -1 becomes 2, and a node id of -1 leaves the new record's own id in place. A
    // given node id must not belong to an open job, because its entry in m_jobs would be
    // overwritten.
    KDSRecord node = addNewBidNode(name, parentID, nodeType != -1 ? nodeType : 2, position, nodeID, nodes);
    try {
        inheritHTType(node);
        if (m_provider) {
            // the job leaves the file it was read from: later saves go into the bid's folder
            const QString jobFile = m_provider->createJobFile(node.id())->getPRXFile();
            // The framework's project service takes the new file name itself; for any other
            // implementation it is set on the job's data provider.
            if (auto *base = dynamic_cast<PRXBaseJobProjectService *>(projectService))
                base->setJobFileName(jobFile);
            else if (IPRXJobDataProvider *jobProvider = projectService->getJobProvider())
                jobProvider->setJobKDSFile(jobFile);
        }
        // The provider, the project service and the key in m_jobs must all carry the same node id,
        // because later lookups go by it.
        if (IPRXJobDataProvider *jobProvider = projectService->getJobProvider())
            jobProvider->setJobID(node.id());
        projectService->setID(node.id());
        if (auto *base = dynamic_cast<PRXBaseJobProjectService *>(projectService))
            base->setBidNodeRecord(node);
    } catch (...) {
        // The row is already in the table at this point and would otherwise remain as a node
        // without a job.
        if (!node.table().isNull())
            node.table().remove(node);
        throw;
    }
    m_jobs.insert(node.id(), jobService);
    // Set here as well because addNewBidNode is virtual and an override need not mark the bid as
    // changed.
    m_dataChanged = true;
    return node;
}

IPRXJobService *PRXBaseBidProjectService::newJobServiceObj()
{
    IPRXServiceFacade *facade = getServiceFacade();
    if (!facade)
        throw PRXException(QStringLiteral("the bid project service has no service facade to make jobs with"), -1);
    // The job is made with a null record and gets its node and id only in addJobServiceToBid.
    return facade->createJobService(KDSRecord(), m_owner);
}

void PRXBaseBidProjectService::cloneToFile(const QString &fileName)
{
    const QString path = normalizePath(fileName);
    PRXKDSUtils::saveModelToFile(getProjModel(), path, false, nullptr);
    if (!m_provider)
        return;
    // The folder lies beside the copy: for "D:/out/a.bid" the job files go to "D:/out/KDSFiles/".
    // mkpath also succeeds when the folder already exists.
    const QString folder = includeTrailingPathDelimiter(QFileInfo(path).absolutePath()) + QStringLiteral("KDSFiles/");
    if (!QDir().mkpath(folder))
        throw PRXException(QStringLiteral("the folder \"%1\" cannot be made").arg(folder), -1);
    for (int i = 0; i < m_provider->getJobCount(); ++i) {
        const QString jobFile = normalizePath(m_provider->getJobFileInfos(i)->getPRXFile());
        // A job whose file is not on disk is passed over and does not stop the copy.
        if (!fileExists(jobFile))
            continue;
        const QString target = folder + extractFileName(jobFile);
        // QFile::copy does not overwrite, so an older target has to go first. The result is not
        // checked because the target is usually absent; one that cannot be removed makes the copy
        // below fail and throw.
        QFile::remove(target);
        if (!QFile::copy(jobFile, target))
            throw PRXException(QStringLiteral("the job file \"%1\" cannot be copied to \"%2\"").arg(jobFile, target), -1);
    }
}

void PRXBaseBidProjectService::loadDefaultBuildingInfo(KDSRecord bidNode)
{
    const KDSField info = bidNode.isNull() ? KDSField() : bidNode.findField(ptnPrjInfo);
    // A node without this field, or with a field of another kind, is left unchanged.
    if (!info.isValid() || info.fieldKind() != fkTable)
        return;
    KDSTable rows = info.asTable();
    for (int i = 0; i < rows.recordCount(); ++i) {
        // An existing row is kept with its content, so repeated calls add no second one.
        if (rows.record(i).hasField(c_sCode) && rows.record(i).asString(c_sCode) == CBidNameID)
            return;
    }
    KDSRecord row = rows.newRecord();
    row.setValue(c_sCode, CBidNameID);
    if (row.hasField(c_sContent))
        row.setValue(c_sContent, QString());
    rows.append(row);
}

void PRXBaseBidProjectService::setNormPriceID(IPRXJobService *jobService)
{
    IPRXJobProjectService *projectService = jobService ? jobService->getJobProjectService() : nullptr;
    // The trace entry shows -1 when the job or its project service is missing.
    PlatformTrace::record(QStringLiteral("PRXBaseBidProjectService::setNormPriceID(%1)").arg(projectService ? projectService->getID() : -1));
}
