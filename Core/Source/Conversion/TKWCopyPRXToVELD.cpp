#include "TKWCopyPRXToVELD.h"

#include "ITKWBidDataProvider.h"
#include "ITKWNewTKWService.h"
#include "IPRXContextService.h"
#include "IPRXJobFileInfo.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "NEBTKWTranslationSummary.h"
#include "PRXDebugLogUtils.h"
#include "PRXImportHQVUtils.h"
#include "PRXInstallPathUtils.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PRXResourceUtils.h"
#include "PRXShareBaseAmountTranslator.h"
#include "PRXShareKDSUtils.h"
#include "TKWConversionBidHooks_p.h"
#include "TKWGlobalConsts.h"
#include "TKWLogCategories_p.h"
#include "TKWNewWizardConfig.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace {

const QString c_sBidClassificationID = QStringLiteral("BidClassificationID");
const QString c_sNormDBSeriesID = QStringLiteral("NormDBSeriesID");
const QString c_sBQDBID = QStringLiteral("BQDBID");
const QString c_sBidResID = QStringLiteral("BidResID");

quint32 sizeOfFile(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return IPRXTransitionProject::fileSizeOf(info.exists() ? info.size() : 0);
}

// Record 0 of a table, null when the table is missing or empty.
KDSRecord firstRecord(const KDSModel &model, const QString &database, const QString &table)
{
    if (model.isNull())
        return KDSRecord();
    const KDSTable found = model.findTable(database, table);
    return found.isNull() || found.recordCount() == 0 ? KDSRecord() : found.record(0);
}

QString textOf(const KDSRecord &record, const QString &field)
{
    return record.isNull() || !record.hasField(field) ? QString() : record.asString(field);
}

bool hasBidNodeTable(const KDSModel &model)
{
    return !model.isNull() && !model.findTable(dbnBusinessDB, ptnBidNode).isNull();
}

// The report tables end empty: a measurement project makes its own reports.
bool isReportTable(const QString &name)
{
    for (const QString *report : {&ptnReport, &ptnReportFolder, &ptnBuildingReport, &ptnBuildingReportFolder, &ptnCustomReport}) {
        if (name.compare(*report, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Switches the template's load state off when a guarded block of the frame is left by an exception.
struct LoadStateOffOnFailure
{
    KDSModel model;
    bool armed = true;
    ~LoadStateOffOnFailure()
    {
        if (armed)
            model.setLoadModelState(false);
    }
};

// Every unit of a transfer starts from the same template: parsing it once and giving each unit its
// own deep copy saves most of a worker's time. A template is known by its path, size, modification and
// status-change times and inode, so a file changed between two transfers is read again. The few
// templates of a region stay loaded for the process; the lock guards the cache and the copies made
// from it.
class TemplateCache
{
public:
    KDSModel copyOf(const QString &path)
    {
        // the times from stat itself: QFileInfo's are local date-times, whose zone look-up (tzset)
        // is no place for worker threads
        Stamp stamp{QFileInfo(path).absoluteFilePath(), -1, 0, 0, 0, 0};
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            stamp = Stamp{stamp.path, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                          qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, quint64(st.st_dev), quint64(st.st_ino)};
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry &entry : m_entries) {
            if (entry.stamp.path != stamp.path)
                continue;
            if (entry.stamp.size >= 0 && entry.stamp.size == stamp.size && entry.stamp.modified == stamp.modified
                && entry.stamp.changed == stamp.changed && entry.stamp.device == stamp.device && entry.stamp.inode == stamp.inode)
                return entry.model.clone();
            // a template that fails to load leaves the cache as it was
            KDSModel loaded = PRXShareKDSUtils::loadKDSModel(path, true, false, false, false);
            entry.stamp = stamp;
            entry.model = loaded;
            return loaded.clone();
        }
        KDSModel loaded = PRXShareKDSUtils::loadKDSModel(path, true, false, false, false);
        if (m_entries.size() >= c_nMaxEntries)
            m_entries.erase(m_entries.begin());
        m_entries.push_back(Entry{stamp, loaded});
        return loaded.clone();
    }

private:
    struct Stamp
    {
        QString path;
        qint64 size;
        qint64 modified;
        qint64 changed;
        quint64 device;
        quint64 inode;
    };
    struct Entry
    {
        Stamp stamp;
        KDSModel model;
    };
    static constexpr std::size_t c_nMaxEntries = 8;
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

TemplateCache &templateCache()
{
    static TemplateCache cache;
    return cache;
}

} // namespace

TKWCopyPRXToVELD::TKWCopyPRXToVELD(ITKWNewTKWService *owner, const QString &regionPath,
                                   TKWNewWizardConfig *wizardConfig, ITKWBidDataProvider *provider, bool isBidFile,
                                   int jobIndex, const QString &classificationID)
    : m_wizardConfig(wizardConfig)
    , m_regionPath(regionPath)
    , m_jobIndex(jobIndex)
    , m_provider(provider)
    , m_owner(owner)
    , m_isBidFile(isBidFile)
    , m_classificationID(classificationID)
{
    IPRXBidDataProvider *bid = bidDataProvider();
    if (isBidFile) {
        if (bid) {
            m_sourceFile = bid->getBidFile();
            m_secondFile = bid->getFuncDataFile();
        }
        m_targetFile = m_sourceFile;
        m_jobID = 0;
    } else if (bid) {
        // Throws PRXException for an index outside the job list, before anything runs.
        IPRXJobFileInfo *info = bid->getJobFileInfos(jobIndex);
        m_sourceFile = info->getPRXFile();
        m_targetFile = m_sourceFile;
        m_jobID = info->getJobID();
        m_nodeClassificationID = bid->getNodeClassificationID(jobIndex);
    }
    m_fileSize = sizeOfFile(m_sourceFile);
}

TKWCopyPRXToVELD::TKWCopyPRXToVELD(ITKWNewTKWService *owner, const QString &regionPath,
                                   TKWNewWizardConfig *wizardConfig, ITKWBidDataProvider *provider, bool isBidFile,
                                   const QString &sourceFile, const QString &targetFile, int jobID, int kind,
                                   const QString &classificationID)
    : m_wizardConfig(wizardConfig)
    , m_regionPath(regionPath)
    , m_targetFile(targetFile)
    , m_provider(provider)
    , m_owner(owner)
    , m_sourceFile(sourceFile)
    , m_jobID(jobID)
    , m_isBidFile(isBidFile)
    , m_kind(kind)
    , m_fileSize(sizeOfFile(sourceFile))
    , m_classificationID(classificationID)
{
}

TKWCopyPRXToVELD::~TKWCopyPRXToVELD()
{
    m_result = KDSModel();
    m_wizardConfig = nullptr;
    m_provider = nullptr;
    m_owner = nullptr;
}

IPRXBidDataProvider *TKWCopyPRXToVELD::bidDataProvider() const
{
    return m_provider;
}

void TKWCopyPRXToVELD::execute()
{
    KDSModel source = PRXShareKDSUtils::loadKDSModel(m_sourceFile, false, true, false, false);
    const QString templatePath = getTemplateFile(source);
    // no template named: the path is the region's folder, which the load would blame as a missing model file
    if (QFileInfo(templatePath).isDir())
        throw KDSException(QStringLiteral("the template configuration of the region \"%1\" names no template for \"%2\"")
                               .arg(m_regionPath, m_sourceFile));
    KDSModel templateModel = templateCache().copyOf(templatePath);
    transitionModel(source, templateModel);
    source = KDSModel();
    m_result = templateModel;
    // The mark of the bid-level file: it is saved at once, its object never reaches the after part.
    if (hasBidNodeTable(templateModel))
        PRXKDSUtils::saveModelToFile(templateModel, m_targetFile, false, nullptr);
}

quint32 TKWCopyPRXToVELD::getFileSize() const
{
    return m_fileSize;
}

void TKWCopyPRXToVELD::mainThreadExecute()
{
    if (!hasBidNodeTable(m_result))
        initJobDataToBid(m_result);
    // Editor files carry no job index: storing a hash for them would overwrite a unit's.
    IPRXBidDataProvider *bid = bidDataProvider();
    if (!m_wizardConfig || !bid || m_jobIndex < 0 || m_jobIndex >= bid->getJobCount())
        return;
    const int BQDBID = bqdbidOf(m_result);
    m_wizardConfig->initJobHashValue(bid, m_jobIndex, BQDBID);
}

void TKWCopyPRXToVELD::afterExecute()
{
    PRXKDSUtils::saveModelToFile(m_result, m_targetFile, false, nullptr);
    m_result = KDSModel();
}

bool TKWCopyPRXToVELD::isBlockRunMainThread() const
{
    return true;
}

QString TKWCopyPRXToVELD::seriesIDOf(const KDSModel &source) const
{
    if (m_nodeClassificationID.compare(QString(), Qt::CaseInsensitive) != 0)
        return m_nodeClassificationID;
    return textOf(firstRecord(source, dbnBusinessDB, ptnOption), c_sNormDBSeriesID);
}

int TKWCopyPRXToVELD::bqdbidOf(const KDSModel &model)
{
    const KDSRecord option = firstRecord(model, pdnBusinessDB, ptnOption);
    if (option.isNull() || !option.hasField(c_sBQDBID))
        return 0;
    return option.asInteger(c_sBQDBID);
}

QString TKWCopyPRXToVELD::getTemplateFile(KDSModel source)
{
    if (!m_wizardConfig)
        throw KDSException(QStringLiteral("no wizard configuration to find the template of \"%1\"").arg(m_sourceFile));
    QString relative;
    if (m_isBidFile) {
        if (m_classificationID.isEmpty() && bidDataProvider())
            m_classificationID = bidDataProvider()->getBidClassificationID();
        if (m_classificationID.isEmpty())
            m_classificationID = textOf(firstRecord(source, dbnBusinessDB, ptnBidOption), c_sBidClassificationID);
        relative = m_wizardConfig->getConfigBid(m_classificationID);
    } else {
        const QString seriesID = seriesIDOf(source);
        if (m_kind == 3)
            relative = m_wizardConfig->getConfigBidEditor(m_classificationID, seriesID);
        else if (m_kind == 4)
            relative = m_wizardConfig->getConfigBuildingEditor(m_classificationID, seriesID);
        else
            relative = m_wizardConfig->getConfigJobBySeries(seriesID, bqdbidOf(source));
    }
    return m_regionPath + relative;
}

void TKWCopyPRXToVELD::initResourceData(KDSModel model)
{
    if (model.isNull() || model.databaseCount() == 0)
        return;
    const KDSTable resources = model.database(0).findTable(ptnResource);
    if (!resources.isNull())
        PRXResourceUtils::initAdjustRes(resources, pfnJL_AdjustMarketRate);
}

void TKWCopyPRXToVELD::translateSummary(KDSModel model)
{
    KDSTable summary = model.isNull() ? KDSTable() : model.findTable(dbnBusinessDB, ptnSummary);
    if (summary.isNull())
        return;
    IPRXContextService *context = m_owner ? m_owner->getTKWContextService() : nullptr;
    const QString regionName = context ? context->getRegionName() : QString();
    const QString secondText = context ? context->getRegionSecondText() : QString();
    // the translator takes the second text first, the reverse of the path utilities
    NEBTKWTranslationSummary translation(summary, secondText, regionName, true);
    summary.appendFrom(translation.createTKWSummary());
    PRXShareBaseAmountTranslator::translateToRemark(summary, 1000000);
}

QString TKWCopyPRXToVELD::getCoreCostIndexFile(const QString &, const QString &)
{
    return PRXInstallPathUtils::getYFMCoreKDSPath() + c_sCostIndexKDS;
}

QString TKWCopyPRXToVELD::getRegionCostIndexFile(const QString &regionName, const QString &secondText)
{
    return PRXInstallPathUtils::getYFMRegionPath(regionName, secondText) + c_sCostIndexKDS;
}

void TKWCopyPRXToVELD::transitionModel(KDSModel source, KDSModel templateModel)
{
    // The bid-level conversion leaves the resource correlation tables as the template has them when a
    // plug-in asks for it.
    QStringList skipped;
    if (hasBidNodeTable(templateModel) && m_owner) {
        bool isCollect = false;
        m_owner->doQueryCollectCorrelations(isCollect);
        const KDSTable resources = templateModel.findTable(dbnBusinessDB, ptnResource);
        if (isCollect && !resources.isNull())
            skipped = PRXResourceUtils::collectCorrelations(resources.schema());
    }

    templateModel.setLoadModelState(true);
    templateModel.setMode(1);
    {
        LoadStateOffOnFailure guard{templateModel};
        try {
            for (int d = 0; d < templateModel.databaseCount(); ++d) {
                const KDSDatabase target = templateModel.database(d);
                const KDSDatabase from = source.find(target.name());
                if (from.isNull())
                    continue;
                // Last to first, as the tables were always copied.
                for (int t = target.tableCount() - 1; t >= 0; --t) {
                    KDSTable table = target.table(t);
                    const QString fullName = table.fullName();
                    const KDSTable sourceTable = from.findTable(fullName);
                    if (sourceTable.isNull() || skipped.contains(fullName, Qt::CaseSensitive))
                        continue;
                    if (table.kind() == 1) {
                        if (table.recordCount() > 0 && sourceTable.recordCount() > 0)
                            table.record(0).assign(sourceTable.record(0));
                        continue;
                    }
                    table.clear();
                    if (!isReportTable(table.name()))
                        table.appendFrom(sourceTable);
                }
            }
            PRXImportHQVUtils::clearProjHQVData(templateModel, false);
            copyModelData(source, templateModel);
            templateModel.setMode(2);
            templateModel.setLoadModelState(false);
        } catch (const KDSException &e) {
            qCDebug(tkwLog) << "TKWCopyPRXToVELD::transitionModel" << e.getMessage();
            throw;
        }
        guard.armed = false;
    }

    templateModel.setLoadModelState(true);
    {
        LoadStateOffOnFailure guard{templateModel};
        try {
            dealModelData(templateModel, source);
        } catch (const VNOException &e) {
            qCDebug(tkwLog) << "TKWCopyPRXToVELD::transitionModel" << e.getMessage();
            throw;
        }
        guard.armed = false;
    }
    templateModel.setLoadModelState(false);
}

void TKWCopyPRXToVELD::initJobDataToBid(KDSModel job)
{
    // An editor file has no resources: nothing to merge, and the bid is neither loaded nor saved for it.
    const KDSTable resources = job.isNull() ? KDSTable() : job.findTable(dbnBusinessDB, ptnResource);
    if (resources.isNull())
        return;
    KDSModel bid = m_owner ? m_owner->getBidModel() : KDSModel();
    const bool ownerHeldOne = !bid.isNull();
    if (!ownerHeldOne && m_owner) {
        std::lock_guard<PRXMutex> lock(g_TKWConvertMutex);
        bid = PRXShareKDSUtils::loadKDSModel(m_owner->getBidFilePath(), false, false, false, false);
    }

    // The job's links to bid resources are the pricing project's and mean nothing in the new bid.
    if (resources.schema().findFieldSchema(c_sBidResID).isValid()) {
        for (int i = 0; i < resources.recordCount(); ++i)
            resources.record(i).setIsNull(c_sBidResID, true);
    }

    if (bid.isNull())
        return;
    {
        std::lock_guard<PRXMutex> lock(g_TKWConvertMutex);
        bid.beginUpdate();
        try {
            tkwconversion::syncJobResourcesToBid(bid, job, m_jobID);
            bid.endUpdate();
        } catch (const VNOException &e) {
            // Intended: one unit's failed merge is logged and the unit still converts.
            qCDebug(tkwLog).noquote() << QStringLiteral("TKWCopyPRXToVELD::initJobDataToBid") << e.getMessage();
            PRXDebugLogUtils::getInstance()->writeLog(e.getMessage(), __FILE__,
                                                      QStringLiteral("TKWCopyPRXToVELD::initJobDataToBid"), __LINE__);
            bid.cancelUpdate();
        } catch (...) {
            bid.cancelUpdate();
            throw;
        }
    }
    if (!ownerHeldOne) {
        std::lock_guard<PRXMutex> lock(g_TKWConvertMutex);
        PRXKDSUtils::saveModelToFile(bid, m_owner->getBidFilePath(), false, nullptr);
    }
}
