// The operations of TKWBidProjectService that bring jobs into an open bid and open them: the contract
// job of a node, a clone of the bid, a building node, a pricing job converted and added, and the
// work after a job, an editor or an addition, and after a deletion.

#include "TKWBidProjectService.h"

#include "IPRXAfterServiceOpenModelPlugin.h"
#include "IPRXBidInfo.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidProjectServicePlugin.h"
#include "IPRXBidService.h"
#include "IPRXContextService.h"
#include "IPRXFuncDataService.h"
#include "IPRXFuncReportService.h"
#include "IPRXJobDataProvider.h"
#include "IPRXJobFileInfo.h"
#include "IPRXJobProjectReader.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobProjectServicePlugin.h"
#include "IPRXJobService.h"
#include "IPRXMultiCommandLog.h"
#include "ITKWBidDataProvider.h"
#include "ITKWBidProjectServicePlugin.h"
#include "ITKWBidService.h"
#include "ITKWHTJobProjectReader.h"
#include "ITKWHTJobService.h"
#include "ITKWServiceFacade.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "PRXAfterServiceOpenModelPlugin.h"
#include "PRXBlockRunner.h"
#include "PRXDebugLogUtils.h"
#include "PRXException.h"
#include "PRXImportHQVUtils.h"
#include "PRXIniFileUpdateLocker.h"
#include "PRXIniFile.h"
#include "PRXInstallPathUtils.h"
#include "PRXJobInfoUtils.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "TKWBidSyncUtils.h"
#include "TKWHTWCopyPRXToVELD.h"
#include "TKWNewTKWService.h"
#include "TKWPeriodUtils.h"
#include "VNOException.h"
#include "VNOFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The text constants are shared by several operations. The two function names serve only as log
// labels.
const QString c_sNodeName = QStringLiteral("NodeName");
const QString c_sBidNodeID = QStringLiteral("BidNodeID");
const QString c_sNormDBSeriesID = QStringLiteral("NormDBSeriesID");
const QString c_sBidClone = QStringLiteral("BidClone");
const QString c_sOpenFileFailed = QStringLiteral("打开文件失败,请检查文件合法性.");
const QString c_sCreateAloneJob = QStringLiteral("TKWBidProjectService::createAloneJobServiceFromPRX");
const QString c_sGetPRXJobData = QStringLiteral("TKWBidProjectService::getPRXJobData");
// the framework marks a bid model so while it opens the bid for a purpose of its own
const int c_nNoAfterOpenWorkTag = 1114;
// the mode a converted pricing job is in while the bid decides whether to add it
const int c_nAddPRXJobMode = 22;

// A null record and a record without the type field both give -1, which matches none of the types
// tested in this file, so callers need no null check of their own.
int nodeTypeOf(const KDSRecord &node)
{
    return node.isNull() || !node.hasField(pfnNodeType) ? -1 : node.asInteger(pfnNodeType);
}

// Covers 2, the unit whose opening can bring up the editors, and 4, the node doAfterOpenJob looks
// up beside a unit for the building editor. The type 1 that addBuildingNode gives, and -1, stay
// outside, so pending commands of such nodes are left alone.
bool isUnitOrEditorNode(int nodeType)
{
    return nodeType == 2 || nodeType == 3 || nodeType == 4;
}

// Links a job opened here to this bid for the operation that opens it. The plug-in leaves the job's
// container again before it is destroyed, on every path: the job outlives the operation, and a later
// open of its model must not reach a destroyed plug-in.
class AfterOpenLink
{
public:
    // Must be built before the job's model is opened, or the plug-in is not yet in the container
    // when that open runs.
    AfterOpenLink(IPRXBidProjectService *bidProjectService, IPRXJobService *jobService)
        : m_plugin(bidProjectService)
    {
        // The job may have no service plug-in. The link then has no container, and its destructor
        // has nothing to undo.
        IPRXJobProjectServicePlugin *plugin = jobService->getJobProjectService()->getServicePlugin();
        m_container = plugin ? plugin->getAfterServiceOpenModelPluginContainer() : nullptr;
        // When the container does not take the plug-in, the pointer is cleared so that the
        // destructor does not remove an entry this link never added.
        if (m_container && !m_container->appendUnique(&m_plugin))
            m_container = nullptr;
        m_plugin.setJobService(jobService);
    }
    ~AfterOpenLink()
    {
        if (m_container)
            m_container->removeOne(&m_plugin);
    }
    // The container was given the address of m_plugin inside this object, so a copy would hold a
    // different plug-in while pointing at the same container.
    AfterOpenLink(const AfterOpenLink &) = delete;
    AfterOpenLink &operator=(const AfterOpenLink &) = delete;

private:
    PRXAfterServiceOpenModelPlugin m_plugin;
    // Non-null exactly when this link has added its plug-in to the container and must remove it
    // again.
    PRXPluginContainer<IPRXAfterServiceOpenModelPlugin> *m_container = nullptr;
};

// The job's function data takes the bid's; nothing when either has none.
void shareFuncData(IPRXProjectService *job, IPRXProjectService *bid)
{
    IPRXFuncDataService *jobFuncData = job->getFuncDataService();
    IPRXFuncDataService *bidFuncData = bid->getFuncDataService();
    if (jobFuncData && bidFuncData)
        jobFuncData->setFuncDataModel(bidFuncData->getFuncDataModel());
}

// The sections of the bid's configuration ini; none when it is not the platform's own ini file.
QStringList iniSections(VNOCustomIniFile *ini)
{
    // A null ini also ends up here as an empty list, because the cast of a null pointer gives
    // null. Callers can pass on whatever the bid has.
    auto *file = dynamic_cast<PRXIniFile *>(ini);
    return file ? file->sections() : QStringList();
}

// Takes out the sections that were not there before, those of a job that did not stay in the bid,
// and the file itself when it did not exist before and is empty now.
void eraseNewSections(VNOCustomIniFile *ini, const QStringList &before, bool existed)
{
    auto *file = dynamic_cast<PRXIniFile *>(ini);
    if (!file)
        return;
    // The names are taken into a list first, since the loop erases sections from the file it asks.
    // With A before and a, B now, only B goes, as the comparison ignores case.
    const QStringList now = file->sections();
    for (const QString &section : now) {
        if (!before.contains(section, Qt::CaseInsensitive))
            file->eraseSection(section);
    }
    // Both conditions are needed: a file that was there before the operation stays even if it is
    // empty, and a new one stays while it holds a section.
    if (!existed && file->sections().isEmpty())
        QFile::remove(normalizePath(file->fileName()));
}

// The function name and line come from the caller, because taken here they would name this helper
// for every message.
void writeLog(const QString &message, const QString &function, int line)
{
    PRXDebugLogUtils::getInstance()->writeLog(message, __FILE__, function, line);
}

} // namespace

// Empty until the first contract job is asked for. The path is stored before the file is read, so
// it also names a file whose reading or opening then failed.
QString TKWBidProjectService::getJobFilePath() const
{
    return m_jobFilePath;
}

// The cast is done once and kept. Failure throws instead of returning null, so callers use the
// result without a check.
ITKWServiceFacade *TKWBidProjectService::tkwFacade()
{
    if (!m_tkwFacade)
        m_tkwFacade = dynamic_cast<ITKWServiceFacade *>(getServiceFacade());
    if (!m_tkwFacade)
        throw PRXException(QStringLiteral("the bid project service has no product facade to open jobs with"), -1);
    return m_tkwFacade;
}

// Looked up afresh on each call and never null. Where a missing measurement provider is
// acceptable, as in deleteJobItemData, the cast is made directly instead of through this method.
ITKWBidDataProvider *TKWBidProjectService::tkwBidDataProvider()
{
    auto *provider = dynamic_cast<ITKWBidDataProvider *>(getBidDataProvider());
    if (!provider)
        throw PRXException(QStringLiteral("the bid has no measurement data provider"), -1);
    return provider;
}

// A job's owner decides which bid model counts, and that need not be this service's. A null job or
// one without an owner falls back to this bid's model.
KDSModel TKWBidProjectService::bidModelOf(IPRXJobService *jobService)
{
    IPRXProjectService *owner = jobService ? jobService->getJobProjectService()->getOwner() : nullptr;
    return owner ? owner->getProjModel() : getProjModel();
}

// Finds the node's contract file through the bid's data provider, reads it, and opens the model in
// a new job service that passes to the caller. Every failure throws, and until the final release
// the smart pointer destroys the half-opened job.
ITKWHTJobService *TKWBidProjectService::getHTJobService(KDSRecord bidNode)
{
    if (bidNode.isNull())
        throw PRXException(QStringLiteral("there is no bid node to open the contract job of"), -1);
    IPRXJobFileInfo *info = tkwBidDataProvider()->findJobHTFileInfo(bidNode.id());
    if (!info)
        throw PRXException(QStringLiteral("the bid names no contract file for the bid node %1").arg(bidNode.id()), -1);
    m_jobFilePath = info->getPRXFile();

    ITKWServiceFacade *facade = tkwFacade();
    std::unique_ptr<ITKWHTJobProjectReader> reader(facade->createJobHTProjectReader());
    if (!reader)
        throw PRXException(QStringLiteral("the service facade makes no contract job reader"), -1);
    reader->setHTJobID(bidNode.id());
    QString password;
    if (!reader->read(m_jobFilePath, password, false, false, true, true, KDSModel(), nullptr, true, false, false))
        throw PRXException(QStringLiteral("the contract file \"%1\" cannot be read").arg(m_jobFilePath), -1);
    const KDSModel model = reader->getJobModel();

    std::unique_ptr<ITKWHTJobService> job(facade->createHTJobService(bidNode));
    if (!job)
        throw PRXException(QStringLiteral("the service facade makes no contract job service"), -1);
    // The link, the configuration model and the function data are all put in place before open, so
    // that the opening already works with them.
    IPRXJobProjectService *projectService = job->getJobProjectService();
    const AfterOpenLink link(this, job.get()); // goes before the job on a failure
    projectService->setConfigModel(getConfigModel());
    shareFuncData(projectService, this);
    // the job service takes the provider over from here on, also when the opening fails
    job->open(reader->getJobDataProvider(), model, m_jobFilePath, QString(), false, true);

    // The name and id are set after open, when the job's project model is in place. The bid node's
    // name replaces whatever name the contract file carried.
    PRXJobInfoUtils::setJobName(projectService->getProjModel(), bidNode.asString(c_sNodeName));
    projectService->setID(bidNode.id());
    // Comes after the id is set and before the job leaves this method, so the caller receives it
    // with its norm and price ids settled.
    setNormPriceID(job.get());
    return job.release();
}

ITKWBidService *TKWBidProjectService::cloneBidService(QString &folder)
{
    // The caller's variable is set before anything can fail. After a success it names the folder
    // that still holds the clone; after an exception it names a folder that has been removed.
    folder = includeTrailingPathDelimiter(PRXInstallPathUtils::getUniqueTempPath());
    // the extension of the file name alone: a dot in a folder name must not reach the clone's name
    const QString suffix = QFileInfo(getFileName()).suffix();
    // A bid file named plan.abc gives BidClone.abc, and one without an extension gives plain
    // BidClone with no trailing dot.
    const QString path = folder + c_sBidClone + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    try {
        cloneToFile(path);
        return openBidFileAsBidService(path);
    } catch (...) {
        // the folder is this call's own, made above: nothing of the user's is in it
        QDir(folder).removeRecursively();
        throw;
    }
}

ITKWBidService *TKWBidProjectService::openBidFileAsBidService(const QString &path)
{
    try {
        // The file is read and opened with this bid's own password, which suits a clone of it.
        // Without a data provider the password is empty.
        IPRXBidDataProvider *own = getBidDataProvider();
        const QString password = own ? own->getPassWord() : QString();
        ITKWServiceFacade *facade = tkwFacade();
        std::unique_ptr<IPRXBidProjectReader> reader(facade->createBidProjectReader());
        if (!reader)
            throw PRXException(QStringLiteral("the service facade makes no bid project reader"), -1);
        IPRXBidDataProvider *read = nullptr;
        bool isUpdated = false;
        const bool isRead = reader->read(path, read, password, isUpdated, true, true, false, true, true);
        // Takes ownership before the result is checked, so a provider the reader made is freed
        // even when reading reports failure.
        std::unique_ptr<IPRXBidDataProvider> provider(read);
        if (!isRead || !provider)
            throw PRXException(QStringLiteral("the bid file \"%1\" cannot be read").arg(path), -1);
        std::unique_ptr<IPRXBidService> bidService(facade->createBidService());
        // Points to the same object as the smart pointer, seen through the product's interface. It
        // stays valid after the release below, which gives up ownership only.
        auto *product = dynamic_cast<ITKWBidService *>(bidService.get());
        if (!product)
            throw PRXException(QStringLiteral("the service facade makes no measurement bid service"), -1);
        // the bid service takes the provider over, also when the opening fails
        if (!bidService->open(provider.release(), path, password, false, KDSModel(), true))
            throw PRXException(QStringLiteral("the bid file \"%1\" cannot be opened").arg(path), -1);
        bidService.release();
        return product;
    } catch (...) {
        // The specific texts thrown above end here: whatever the cause, callers see only this one
        // message and code.
        throw VNOException(c_sOpenFileFailed, -1);
    }
}

KDSRecord TKWBidProjectService::addBuildingNode(QString &name, KDSRecord parent, int quantity)
{
    if (parent.isNull())
        throw PRXException(QStringLiteral("there is no parent node to add the building \"%1\" under").arg(name), -1);
    const int position = getInsertPos(parent.id(), KDSTable());
    // A parent record may carry the bid node's id in a field of its own. That field wins over the
    // record id when it is present.
    const int parentID = parent.hasField(c_sBidNodeID) ? parent.asInteger(c_sBidNodeID) : parent.id();
    // Type 1 marks the building, and -1 leaves the id to the table. The name may come back
    // changed, because it is made unique among the parent's nodes.
    KDSRecord node = addNewBidNode(name, parentID, 1, position, -1, KDSTable());
    if (node.isNull())
        throw PRXException(QStringLiteral("the bid has no bid node table to add the building \"%1\" to").arg(name), -1);
    try {
        if (IPRXFuncDataService *funcData = getFuncDataService()) {
            if (IPRXFuncReportService *reports = funcData->getFuncReportService())
                reports->fillReportAttrs(node, getProjModel());
        }
        if (node.hasField(pfnQuantity))
            node.setValue(pfnQuantity, quantity);
        loadDefaultBuildingInfo(node);
        // The building's name is stored a second time in its nested info table. It is read back
        // from the node, not from the argument, so both places hold the same text.
        const KDSField info = node.findField(ptnPrjInfo);
        if (info.isValid() && info.fieldKind() == fkTable)
            PRXKDSUtils::setOptionTblValueByCode(info.asTable(), CBidNameID, node.asString(c_sNodeName));
    } catch (...) {
        // no half-made building stays in the bid
        if (!node.table().isNull())
            node.table().remove(node);
        throw;
    }
    return node;
}

// The two output arguments are assigned only after every check has passed, so on an exception the
// caller's model and provider are as they were.
void TKWBidProjectService::getPRXJobData(const QString &file, IPRXJobDataProvider *&provider, KDSModel &model,
                                         bool isRead, IPRXQueryPasswordPlugin *queryPassword)
{
    std::unique_ptr<IPRXJobProjectReader> reader;
    try {
        IPRXServiceFacade *facade = getServiceFacade();
        if (!facade)
            throw PRXException(QStringLiteral("the bid project service has no service facade to read jobs with"), -1);
        reader.reset(facade->createJobProjectReader());
        if (!reader)
            throw PRXException(QStringLiteral("the service facade makes no job reader"), -1);
        // Has to be set before read, which is when a protected file would need the password
        // plug-in.
        reader->setOnQueryPassword(queryPassword);
        QString password;
        if (!reader->read(file, password, true, false, isRead, true, KDSModel(), nullptr, true, false, false))
            throw PRXException(QStringLiteral("the pricing job file \"%1\" cannot be read").arg(file), -1);
        const KDSModel read = reader->getJobModel();
        // Owned before the null test, so a provider that comes with a null model is freed when the
        // exception leaves.
        std::unique_ptr<IPRXJobDataProvider> readProvider(reader->getJobDataProvider());
        if (read.isNull() || !readProvider)
            throw PRXException(QStringLiteral("the pricing job file \"%1\" holds no job").arg(file), -1);
        // The count is tested first because database(0) needs at least one database. A null table
        // then runs into the same error as an empty one.
        const KDSTable options = read.databaseCount() > 0 ? read.database(0).findTable(ptnOption) : KDSTable();
        if (options.isNull() || options.recordCount() == 0)
            throw PRXException(QStringLiteral("the pricing job file \"%1\" has no job options").arg(file), -1);
        // Only the first option record counts: its norm series becomes the provider's
        // classification.
        readProvider->setClassificationID(options.record(0).asString(c_sNormDBSeriesID));
        model = read;
        provider = readProvider.release();
    } catch (...) {
        writeLog(QStringLiteral("try catch"), c_sGetPRXJobData, __LINE__);
        throw;
    }
}

// Reads the pricing job, converts its model to the product's form and opens the result in a job
// service the caller owns. A file that does not exist gives null, while every later failure
// throws.
IPRXJobService *TKWBidProjectService::createAloneJobServiceFromPRX(QString &file, KDSModel &model, bool flag,
                                                                   IPRXQueryPasswordPlugin *queryPassword, bool isRead)
{
    writeLog(QStringLiteral("begin"), c_sCreateAloneJob, __LINE__);
    if (!fileExists(file))
        return nullptr;
    IPRXJobDataProvider *read = nullptr;
    KDSModel pricing;
    // Stands outside the try block below, so a failed read is logged once, by getPRXJobData
    // itself.
    getPRXJobData(file, read, pricing, isRead, queryPassword);
    std::unique_ptr<IPRXJobDataProvider> provider(read);

    std::unique_ptr<IPRXJobService> job(newJobServiceObj());
    if (!job)
        throw PRXException(QStringLiteral("the bid makes no job service for the pricing job"), -1);
    IPRXJobProjectService *projectService = job->getJobProjectService();
    shareFuncData(projectService, this);
    projectService->setConfigModel(getConfigModel());
    const AfterOpenLink link(this, job.get()); // goes before the job on a failure

    // Declared in this order because the copy object is handed a raw pointer to the new-project
    // service. Both live outside the try block so that the handler can still destroy them one
    // after the other.
    std::unique_ptr<TKWNewTKWService> newService;
    std::unique_ptr<TKWHTWCopyPRXToVELD> copy;
    try {
        // The plug-in is optional. It first sees the pricing model before conversion, and
        // afterwards both the pricing model and the result.
        ITKWBidProjectServicePlugin *plugin = getTKWServicePlugin();
        if (plugin)
            plugin->doBeforeConvertPRXJob(pricing, getProjModel(), flag, job.get());
        IPRXContextService *context = getContextService();
        const QString regionName = context ? context->getRegionName() : QString();
        const QString secondText = context ? context->getRegionSecondText() : QString();
        newService.reset(dynamic_cast<TKWNewTKWService *>(tkwFacade()->createNewTKWService(nullptr)));
        if (!newService)
            throw PRXException(QStringLiteral("the service facade makes no new-project service"), -1);
        newService->setBidModel(getProjModel());
        ITKWBidDataProvider *bidProvider = tkwBidDataProvider();
        const QString classificationID = bidProvider->getBidClassificationID();
        const QString regionPath = PRXInstallPathUtils::getYFMRegionPath(regionName, secondText);
        copy = std::make_unique<TKWHTWCopyPRXToVELD>(newService.get(), regionPath, newService->getNewWizardConfig(),
                                                     bidProvider, false, QString(), QString(), -1, 2, classificationID);
        copy->transitionFromModel(pricing);
        const KDSModel result = copy->getResultModel();
        PRXImportHQVUtils::clearProjHQVData(result, false);
        if (plugin)
            plugin->doAfterConvertPRXJob(pricing, result);
        // The job gets the converted model, but keeps the pricing job's provider and file path.
        job->open(provider.release(), result, file, QString(), false, true);
        // the conversion object works for its owner: it goes first
        copy.reset();
        newService.reset();
    } catch (...) {
        writeLog(QStringLiteral("try catch import"), c_sCreateAloneJob, __LINE__);
        copy.reset();
        newService.reset();
        throw; // the job service and its link go on the way out
    }
    // The caller receives the pricing model, not the converted one, which it can reach through the
    // job. addBuildingJobFromPRX saves this model as the unit's contract file.
    model = pricing;
    return job.release();
}

KDSRecord TKWBidProjectService::addBuildingJobFromPRX(QString &file, int parentID, bool flag, int argument,
                                                      IPRXQueryPasswordPlugin *queryPassword)
{
    KDSModel pricing;
    std::unique_ptr<IPRXJobService> job(createAloneJobServiceFromPRX(file, pricing, flag, queryPassword, true));
    if (!job)
        return KDSRecord();
    IPRXJobProjectService *projectService = job->getJobProjectService();
    // The mode is changed only while the bid is asked and the job is added. It is put back once
    // the bid has taken the job.
    const int mode = projectService->getJobServiceMode();
    projectService->setJobServiceMode(c_nAddPRXJobMode);

    // Starts as a refusal, so without a service plug-in no job is added. The second question is
    // put only after a yes to the first, and can still turn it into a no.
    bool allow = false;
    if (IPRXBidProjectServicePlugin *plugin = getServicePlugin()) {
        plugin->doQueryCanAddPRXJob(projectService->getProjModel(), allow, 0);
        if (allow)
            plugin->doQueryCanAddPRXJobService(job.get(), allow, argument);
    }
    if (!allow) {
        job->close();
        return KDSRecord();
    }

    // the bid's changes from here on are one bracket: a failure takes every one of them back
    KDSModel bid = getProjModel();
    VNOCustomIniFile *configIni = getBidDataProvider() ? getBidDataProvider()->getBidConfigIni() : nullptr;
    // The ini is a file of its own, which cancelling the model's update does not restore. Its
    // sections and existence are noted now so that the handler can remove just what this addition
    // wrote.
    const QStringList iniBefore = iniSections(configIni);
    const bool iniExisted = configIni && fileExists(configIni->fileName());
    bid.beginUpdate();
    KDSRecord record;
    QString contractFile;
    bool wroteContract = false;
    try {
        // The first -1 appends the job. Should this call throw, record is still null and job still
        // owns the service, which is how the handler knows to close it here instead of through the
        // bid.
        record = addJobServiceToBid(job.get(), parentID, -1, flag, -1, false, -1, 0, true, false, true);
        job.release(); // the bid's now
        projectService->setJobServiceMode(mode);
        IPRXJobFileInfo *info = tkwBidDataProvider()->findJobHTFileInfo(record.id());
        if (!info)
            throw PRXException(QStringLiteral("the bid names no contract file for the new unit %1").arg(record.id()), -1);
        contractFile = info->getPRXFile();
        // Set before saving, so that a partly written new file is removed on failure too. A file
        // that was already there is not deleted by the handler.
        wroteContract = !fileExists(contractFile);
        PRXKDSUtils::saveModelToFile(pricing, contractFile, false, nullptr);
        const KDSModel jobModel = projectService->getProjModel();
        const KDSRecord bidNode = projectService->getBidNodeRecord();
        // Works from the unit upwards: its own contract amount first, then the plug-in's
        // additions, and last the parent node's amount, which depends on its units.
        TKWBidSyncUtils::syncContractAmount(jobModel, bidNode);
        if (ITKWBidProjectServicePlugin *plugin = getTKWServicePlugin())
            plugin->doAfterAddPRXJobToBid(jobModel, bidNode, pricing, KDSRecord());
        TKWBidSyncUtils::refreshSingleContractAmount(record.masterRecord(pfnPID), this);
        bid.endUpdate();
    } catch (...) {
        // A non-null record means the bid had taken the job, so it is closed by node id. This
        // happens before the update is cancelled, while the node still exists.
        if (!record.isNull())
            forceCloseJob(record.id()); // closes and deletes the job the bid had taken
        else if (job)
            job->close();
        bid.cancelUpdate();
        if (wroteContract)
            QFile::remove(normalizePath(contractFile));
        eraseNewSections(configIni, iniBefore, iniExisted); // the template hash of the unit that went
        throw;
    }
    return record;
}

IPRXJobService *TKWBidProjectService::openJob(KDSRecord bidNode)
{
    // Asked before the base call, because afterwards a job opened just now would be found as well
    // and would miss its after-open work.
    const bool wasOpen = !bidNode.isNull() && findJobService(bidNode.id());
    IPRXJobService *job = PRXBaseBidProjectService::openJob(bidNode);
    // a job that was open already had its after-open work when it opened
    if (!job || wasOpen)
        return job;
    try {
        PRXBlockRunner::start([this, job] { doAfterOpenJob(job); });
    } catch (...) {
        forceCloseJob(bidNode.id()); // the next openJob tries afresh
        throw;
    }
    return job;
}

IPRXJobService *TKWBidProjectService::openBidEditor()
{
    IPRXJobService *editor = PRXBaseBidProjectService::openBidEditor();
    // Unlike openJob, this runs on every request, also for an editor that was open already. A null
    // editor is accepted and ignored.
    doAfterOpenEditor(editor);
    return editor;
}

IPRXJobService *TKWBidProjectService::openBuildingEditor(int bidNodeID, IPRXJobDataProvider *provider, bool isReadOnly)
{
    // doAfterOpenJob comes through here as well, with a null provider, when a unit is opened in
    // building editor mode.
    IPRXJobService *editor = PRXBaseBidProjectService::openBuildingEditor(bidNodeID, provider, isReadOnly);
    doAfterOpenEditor(editor);
    return editor;
}

KDSRecord TKWBidProjectService::addJobServiceToBid(IPRXJobService *jobService, int parentID, int insertPos,
                                                   bool isCopy, int nodeID, bool isUpdateAmount, int nodeType,
                                                   int jobToBidType, bool isSyncResource, bool isShowProgress,
                                                   bool isAddToCache)
{
    // Outside the try block on purpose: when the base fails it undoes its own steps, and there is
    // no record yet to remove.
    KDSRecord record = PRXBaseBidProjectService::addJobServiceToBid(jobService, parentID, insertPos, isCopy, nodeID,
                                                                    isUpdateAmount, nodeType, jobToBidType,
                                                                    isSyncResource, isShowProgress, isAddToCache);
    try {
        doAfterOpenJob(jobService);
        // The hash depends on the job's bid node, which exists only once the base has added the
        // job. It is worked out before the lock is taken, so the ini is locked just for the write.
        const QString hash = getTemplateHashOfJob(jobService);
        const PRXIniFileUpdateLocker lock(getBidDataProvider() ? getBidDataProvider()->getBidConfigIni() : nullptr);
        if (IPRXJobDataProvider *provider = jobService->getJobProjectService()->getJobProvider())
            provider->setTemplateHash(hash);
    } catch (...) {
        // as the base does when its own steps fail: the job is the caller's again and its node goes
        takeJob(record.id());
        // A record that no longer belongs to a table has nothing left to remove.
        if (!record.table().isNull())
            record.table().remove(record);
        throw;
    }
    return record;
}

void TKWBidProjectService::deleteJobItemData(int bidNodeID)
{
    PRXBaseBidProjectService::deleteJobItemData(bidNodeID);
    // A bid without the measurement provider, a node without a contract entry and a file already
    // gone are all normal here and end quietly.
    auto *provider = dynamic_cast<ITKWBidDataProvider *>(getBidDataProvider());
    IPRXJobFileInfo *info = provider ? provider->findJobHTFileInfo(bidNodeID) : nullptr;
    if (!info || !fileExists(info->getPRXFile()))
        return;
    // By now the base has deleted the job's data, so this exception reports a leftover file and
    // does not mean that the job is still there.
    if (!QFile::remove(normalizePath(info->getPRXFile())))
        throw PRXException(QStringLiteral("the contract file \"%1\" cannot be removed").arg(info->getPRXFile()), -1);
}

void TKWBidProjectService::doAfterOpenJob(IPRXJobService *jobService)
{
    if (!jobService)
        return;
    // The bid is taken from the job's owner, which may be another one than this service. Without
    // such an owner the period work still runs, but no editors are opened.
    auto *bidService = dynamic_cast<IPRXBidService *>(jobService->getOwner());
    IPRXBidProjectService *bidProjectService = bidService ? bidService->getBidProjectService() : nullptr;
    if (bidProjectService && bidProjectService->getProjModel().tag() == c_nNoAfterOpenWorkTag)
        return;
    IPRXJobProjectService *projectService = jobService->getJobProjectService();
    const KDSRecord node = projectService->getBidNodeRecord();
    const int nodeType = nodeTypeOf(node);
    KDSModel jobModel = projectService->getProjModel();
    // This and the comparison below must be taken before the period work, which changes the model
    // and would make both answers meaningless. Commands already pending belong to someone else, so
    // then nothing is fetched or marked.
    const bool isPendingFree = isUnitOrEditorNode(nodeType) && !jobModel.hasCommand();
    // With 5 periods in the bid and 5 in the job, the period work is taken out of undo; with 5 and
    // 3 it gets a mark point.
    const bool isAligned = isJobPeriodSameAsBid(jobService);
    TKWPeriodUtils::setJobPeriodDataModel(bidModelOf(jobService), jobModel);
    if (isPendingFree) {
        // the period work is the program's, not the user's: it is not left to undo; periods that
        // differed get a mark point instead, so that the user's first undo stops there
        if (isAligned)
            jobModel.fetchCommand();
        else if (IPRXMultiCommandLog *log = projectService->getCommandLog())
            log->markPoint();
    }
    // Only a unit goes on to open editors. Those pass through doAfterOpenEditor instead of this
    // method, so the calls do not go round in a circle.
    if (nodeType != 2 || !bidProjectService)
        return;
    IPRXBidInfo *info = bidProjectService->getBidInfo();
    if (info && info->getIsBidEditorMode()) {
        // doAfterOpenEditor leaves the editor's period change pending for its caller. Here the
        // program is that caller and takes it out of undo.
        if (IPRXJobService *editor = bidProjectService->openBidEditor())
            editor->getJobProjectService()->getProjModel().fetchCommand();
    }
    if (info && info->getIsBuildingEditorMode() && node.hasField(pfnPID)) {
        const KDSTable nodes = bidProjectService->getProjModel().findTable(dbnBusinessDB, ptnBidNode);
        // The building editor's node is a sibling of the unit, not its parent: for a unit whose
        // parent id is 12, this looks for a node of type 4 whose parent id is also 12.
        const KDSRecord building = nodes.isNull()
            ? KDSRecord()
            : nodes.locateEx(QStringLiteral("(%1=%2) And (%3=%4)")
                                 .arg(pfnNodeType, QString::number(4), pfnPID, QString::number(node.asInteger(pfnPID))));
        // A building without such a node is no error; the unit just opens without a building
        // editor.
        if (!building.isNull()) {
            if (IPRXJobService *editor = bidProjectService->openBuildingEditor(building.id(), nullptr, false))
                editor->getJobProjectService()->getProjModel().fetchCommand();
        }
    }
}

void TKWBidProjectService::doAfterOpenEditor(IPRXJobService *jobService)
{
    if (!jobService)
        return;
    IPRXJobProjectService *projectService = jobService->getJobProjectService();
    KDSModel model = projectService->getProjModel();
    // intended: the fetch comes before the period work here (after it in doAfterOpenJob), so that the
    // editor's period change stays the caller's to keep or drop
    if (isUnitOrEditorNode(nodeTypeOf(projectService->getBidNodeRecord())) && !model.hasCommand())
        model.fetchCommand();
    TKWPeriodUtils::setJobPeriodDate(bidModelOf(jobService), model);
}

// True means there is no difference to set a mark point for, which is why missing tables count as
// the same.
bool TKWBidProjectService::isJobPeriodSameAsBid(IPRXJobService *jobService)
{
    if (!jobService)
        return true;
    const KDSModel bidModel = bidModelOf(jobService);
    const KDSModel jobModel = jobService->getJobProjectService()->getProjModel();
    const KDSTable bidPeriods = bidModel.findTable(pdnBusinessDB, ptnJL_Period);
    const KDSTable bidOptions = bidModel.findTable(pdnBusinessDB, ptnJL_Option);
    const KDSTable jobPeriods = jobModel.findTable(pdnBusinessDB, ptnJL_Period);
    if (bidPeriods.isNull() || bidOptions.isNull() || jobPeriods.isNull())
        return true;
    // The record count is tested first because record(0) needs a row. A current period id that
    // leads to no period record counts as having no current period.
    if (bidOptions.recordCount() == 0 || !bidOptions.record(0).hasField(QStringLiteral("JL_CurPeriodID"))
        || bidOptions.record(0).masterRecord(QStringLiteral("JL_CurPeriodID")).isNull())
        return true;
    // Only the numbers of records are compared: 4 and 4 count as the same whatever the records
    // contain.
    return bidPeriods.recordCount() == jobPeriods.recordCount();
}
