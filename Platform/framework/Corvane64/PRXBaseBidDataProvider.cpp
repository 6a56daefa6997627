/*
 * Maps a bid project folder to the paths of its files and keeps the infos that describe them. A
 * load sets the bid file, work path and model in turn, then initFileInfos walks the node rows and
 * derives job and editor paths from the work path. Lookups by index or id go through the resulting
 * lists. The configuration ini is opened on first need under the same folder and dropped when the
 * folder changes, so template hashes go to the current project.
 */
#include "PRXBaseBidDataProvider.h"

#include "KDSDatabase.h"
#include "KDSTable.h"
#include "PRXConfigIniUtils.h"
#include "PRXException.h"
#include "PRXIniFile.h"
#include "PRXJobFileInfo.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "VNOFileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString c_sNodeType = QStringLiteral("NodeType");
const QString c_sNormDBSeriesID = QStringLiteral("NormDBSeriesID");
const QString c_sBidClassificationID = QStringLiteral("BidClassificationID");

// Bounds check shared by the job and building editor lists: a bad index throws, whereas a lookup
// by an unknown id answers null.
IPRXJobFileInfo *infoAt(const VNOList<IPRXJobFileInfo *> &infos, int index)
{
    if (index < 0 || index >= infos.size())
        throw PRXException(SOutOfBound, -1);
    return infos.at(index);
}

} // namespace

PRXBaseBidDataProvider::PRXBaseBidDataProvider() = default;

PRXBaseBidDataProvider::~PRXBaseBidDataProvider()
{
    // Derived destructors have already run, so one that deleted the job infos must also have
    // cleared the list, or they would be deleted twice.
    qDeleteAll(m_jobFileInfos);
    qDeleteAll(m_buildingEditorInfos);
}

QString PRXBaseBidDataProvider::getPassWord() { return m_password; }
void PRXBaseBidDataProvider::setPassWord(const QString &password) { m_password = password; }
IPRXUpdateProgressPlugin *PRXBaseBidDataProvider::getOnBidOpenEvent() { return m_onBidOpenEvent; }
void PRXBaseBidDataProvider::setOnBidOpenEvent(IPRXUpdateProgressPlugin *plugin) { m_onBidOpenEvent = plugin; }
QString PRXBaseBidDataProvider::getWorkPath() { return m_workPath; }
QString PRXBaseBidDataProvider::getBidFile() { return m_bidFile; }
KDSModel PRXBaseBidDataProvider::getReadOnlyBidModel() { return m_readOnlyBidModel; }
// Replaces only the model; the file infos still describe the earlier one until initFileInfos runs.
void PRXBaseBidDataProvider::setReadOnlyBidModel(KDSModel model) { m_readOnlyBidModel = model; }
QString PRXBaseBidDataProvider::getBidEditorFile() { return m_bidEditorFile; }
int PRXBaseBidDataProvider::getJobCount() { return m_jobFileInfos.size(); }
IPRXJobFileInfo *PRXBaseBidDataProvider::getJobFileInfos(int index) { return infoAt(m_jobFileInfos, index); }
int PRXBaseBidDataProvider::getBuildingEditorCount() { return m_buildingEditorInfos.size(); }

IPRXJobFileInfo *PRXBaseBidDataProvider::getBuildingEditorFileInfos(int index)
{
    return infoAt(m_buildingEditorInfos, index);
}

QString PRXBaseBidDataProvider::getKDSFilesPath()
{
    // The empty test keeps a provider without a work path from answering "KDSFiles/" relative to
    // the current folder.
    return m_workPath.isEmpty() ? QString() : m_workPath + QStringLiteral("KDSFiles/");
}

QString PRXBaseBidDataProvider::getFuncDataFile()
{
    const QString folder = getKDSFilesPath();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("FuncData.KDS");
}

QString PRXBaseBidDataProvider::getClassificationID()
{
    return m_classificationID.isEmpty() ? getBidClassificationID() : m_classificationID;
}

void PRXBaseBidDataProvider::setClassificationID(const QString &classificationID)
{
    m_classificationID = classificationID;
}

void PRXBaseBidDataProvider::setWorkPath(const QString &path, bool isCreateFolders)
{
    // Empty is handled apart because includeTrailingPathDelimiter would turn it into "/", the
    // root.
    const QString folder = path.isEmpty() ? QString() : includeTrailingPathDelimiter(normalizePath(path));
    // The open ini belongs to the old folder. Dropping it makes the next getBidConfigIni open the
    // one in the new folder, so a pointer obtained earlier should be fetched again.
    if (folder != m_workPath)
        m_configIni.reset();
    m_workPath = folder;
    // mkpath also makes missing parents, hence the project folder itself, and succeeds when the
    // folder exists. On failure the new work path is already set.
    if (isCreateFolders && !folder.isEmpty() && !QDir().mkpath(getKDSFilesPath()))
        throw PRXException(QStringLiteral("the project folder \"%1\" cannot be made").arg(getKDSFilesPath()), -1);
}

bool PRXBaseBidDataProvider::loadFromFile(const QString &fileName, bool isLoadModel)
{
    const QString path = normalizePath(fileName);
    if (!fileExists(path))
        return false;
    const QFileInfo info(path);
    // The model is read into a local first, so an exception while reading leaves the provider
    // unchanged. Without isLoadModel this null model replaces any earlier one.
    KDSModel model;
    if (isLoadModel)
        model = PRXShareKDSUtils::loadKDSModel(path, false, true, false, false);
    m_bidFile = info.absoluteFilePath();
    // Must come before initFileInfos, which builds its paths from the work path.
    setWorkPath(info.absolutePath(), false);
    m_readOnlyBidModel = model;
    initFileInfos();
    return true;
}

bool PRXBaseBidDataProvider::loadFromPath(const QString &path)
{
    const QDir folder(normalizePath(path));
    // The filter ignores case, so "a.kds" matches too, and the sort makes the choice repeatable:
    // of "b.KDS" and "A.KDS", the latter is loaded.
    const QStringList names = folder.entryList({QStringLiteral("*.KDS")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (names.isEmpty())
        return false;
    return loadFromFile(folder.absoluteFilePath(names.first()), true);
}

// The caller owns the result; createJobFile hands it to the provider by appending it to the job
// list.
IPRXJobFileInfo *PRXBaseBidDataProvider::createJobFileInfo(const QString &folder, int jobID)
{
    return new PRXJobFileInfo(jobID, folder + QStringLiteral("Job%1.KDS").arg(jobID));
}

IPRXJobFileInfo *PRXBaseBidDataProvider::createJobFile(int jobID)
{
    // No check for an existing id is made: a second call with the same id adds a second entry, and
    // findJobFileInfo answers the first.
    IPRXJobFileInfo *info = createJobFileInfo(getKDSFilesPath(), jobID);
    m_jobFileInfos.append(info);
    return info;
}

IPRXJobFileInfo *PRXBaseBidDataProvider::findJobFileInfo(int jobID)
{
    for (IPRXJobFileInfo *info : qAsConst(m_jobFileInfos)) {
        if (info->getJobID() == jobID)
            return info;
    }
    return nullptr;
}

void PRXBaseBidDataProvider::initFileInfos()
{
    // Starting from empty lists keeps a second load from adding to the first. Info pointers handed
    // out before this call become invalid.
    qDeleteAll(m_jobFileInfos);
    m_jobFileInfos.clear();
    qDeleteAll(m_buildingEditorInfos);
    m_buildingEditorInfos.clear();
    m_bidEditorFile.clear();
    const KDSTable nodes = m_readOnlyBidModel.findTable(dbnBusinessDB, ptnBidNode);
    if (nodes.isNull() || !nodes.schema().findFieldSchema(c_sNodeType).isValid())
        return;
    const QString folder = getKDSFilesPath();
    for (int i = 0; i < nodes.recordCount(); ++i) {
        const KDSRecord node = nodes.record(i);
        switch (node.asInteger(c_sNodeType)) {
        case 2:
            // Jobs are numbered by unit rows, not node rows: node types 1, 2, 3, 2 give job
            // indexes 0 and 1 for the second and fourth rows.
            createJobFile(node.id());
            break;
        case 3:
            // The path carries no node id, so further rows of this type give the same file.
            m_bidEditorFile = folder + QStringLiteral("BidEditor.KDS");
            break;
        case 4:
            m_buildingEditorInfos.append(new PRXJobFileInfo(node.id(), folder + QStringLiteral("Building%1.KDS").arg(node.id())));
            break;
        default:
            break;
        }
    }
}

IPRXJobFileInfo *PRXBaseBidDataProvider::getJobHTFileInfos(int)
{
    // With no such files known here, every index is out of range, and the search by id below finds
    // nothing.
    throw PRXException(SOutOfBound, -1);
}

IPRXJobFileInfo *PRXBaseBidDataProvider::findJobHTFileInfo(int)
{
    return nullptr;
}

QString PRXBaseBidDataProvider::getBidClassificationID()
{
    const KDSTable options = m_readOnlyBidModel.findTable(dbnBusinessDB, ptnBidOption);
    // Only the first option row counts; a missing table, row or field gives an empty text.
    if (options.isNull() || options.recordCount() == 0 || !options.record(0).hasField(c_sBidClassificationID))
        return QString();
    return options.record(0).asString(c_sBidClassificationID);
}

QString PRXBaseBidDataProvider::getNodeClassificationID(int jobIndex)
{
    // The index is resolved to a job id first, which throws when it is out of range; that id is
    // also the id of the node's row.
    const int jobID = getJobFileInfos(jobIndex)->getJobID();
    const KDSTable nodes = m_readOnlyBidModel.findTable(dbnBusinessDB, ptnBidNode);
    const KDSRecord node = nodes.isNull() ? KDSRecord() : nodes.findByID(jobID);
    if (node.isNull() || !node.hasField(c_sNormDBSeriesID))
        return QString();
    return node.asString(c_sNormDBSeriesID);
}

VNOCustomIniFile *PRXBaseBidDataProvider::getBidConfigIni()
{
    if (!m_configIni) {
        const QString folder = getKDSFilesPath();
        // The null answer is not remembered, so a call after setWorkPath can still open the ini.
        if (folder.isEmpty())
            return nullptr;
        m_configIni = PRXConfigIniUtils::open(folder + CConfigIniName);
    }
    return m_configIni.get();
}

PRXIniFile &PRXBaseBidDataProvider::configIni()
{
    // This call also opens the ini, which makes the dereference below valid. Hash writers come
    // through here and throw without a folder, while getBidTemplateHash answers empty.
    if (!getBidConfigIni())
        throw PRXException(QStringLiteral("the bid project has no folder for its configuration yet"), -1);
    return *m_configIni;
}

void PRXBaseBidDataProvider::setNodeTemplateHash(int jobIndex, const QString &hash)
{
    const int jobID = getJobFileInfos(jobIndex)->getJobID();
    // The section is chosen by job id, not by index, so a hash stays with its job when the list is
    // rebuilt in another order.
    configIni().writeString(PRXConfigIniUtils::jobSection(jobID), PRXConfigIniUtils::templateHashKey(), hash);
}

QString PRXBaseBidDataProvider::getBidTemplateHash()
{
    // getBidConfigIni must be called before m_configIni is used, since it fills that member on
    // first need.
    return getBidConfigIni() ? m_configIni->readString(PRXConfigIniUtils::bidSection(), PRXConfigIniUtils::templateHashKey(), QString())
                             : QString();
}

void PRXBaseBidDataProvider::setBidTemplateHash(const QString &hash)
{
    configIni().writeString(PRXConfigIniUtils::bidSection(), PRXConfigIniUtils::templateHashKey(), hash);
}
