#include "TKWNewTKWService.h"

#include "ITKWBidDataProvider.h"
#include "IPRXBidProjectService.h"
#include "IPRXBidService.h"
#include "IPRXContextService.h"
#include "IPRXFuncDataService.h"
#include "IPRXJobFileInfo.h"
#include "IPRXNormDBInfo.h"
#include "IPRXProgressForm.h"
#include "KDSDatabase.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseServicePlugin.h"
#include "PRXException.h"
#include "PRXImportHQVUtils.h"
#include "PRXIniFileUpdateLocker.h"
#include "PRXInstallPathUtils.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "PRXSysUtils.h"
#include "PRXTransitionThreadManager.h"
#include "TKWConversionBidHooks_p.h"
#include "TKWCopyBidEditorPRXToVELD.h"
#include "TKWCopyPRXToVELD.h"
#include "TKWHTModelEditUtils.h"
#include "TKWLogCategories_p.h"
#include "TKWNewWizardConfig.h"
#include "VNOFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString c_sGenerating = QStringLiteral("正在生成验工计价");
const QString c_sChecking = QStringLiteral("正在检查项目工程数据");
const QString c_sConvertingUnits = QStringLiteral("正在处理单位工程");
const QString c_sReadFailed = QStringLiteral("读取文件失败!");
const QString c_sUnitMissing = QStringLiteral("项目下有未新建单位工程，不能新建验工计价!");
const QString c_sNormDBMissing = QStringLiteral("当前所需的定额库没有安装或注册，不能新建验工计价!");
const QString c_sHQVLink = QStringLiteral("KDSFiles/HQVQtys/HQVBid.KDS");
const QString c_sNormDBID = QStringLiteral("NormDBID");
const QString c_sNodeType = QStringLiteral("NodeType");
const QString c_sBidClassificationID = QStringLiteral("BidClassificationID");
const QString c_sReportIDs = QStringLiteral("ReportIDs");
const QString c_sReportFolderIDs = QStringLiteral("ReportFolderIDs");

// One unit's contract copy: the job file it is made from, the contract file, and how it went. Between
// the two passes of the copies, written holds the copy's unnamed file (data written, not yet flushed).
struct ContractCopy
{
    QString jobFile;
    QString contractFile;
    bool made = false;
    std::exception_ptr failure;
    int written = -1;
};

void debugLine()
{
    QString line = QStringLiteral("TKWNewTKWService::transferPRXToTKW ");
    line += QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    qCDebug(tkwLog).noquote() << line;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void cannotFlush(const QString &path, int error)
{
    throw PRXException(QStringLiteral("\"%1\" cannot be flushed to the disk (%2)").arg(QDir::toNativeSeparators(path), systemError(error)),
                       -1);
}

[[noreturn]] void cannotMake(const ContractCopy &copy, const QString &reason)
{
    throw PRXException(QStringLiteral("the contract file \"%1\" cannot be made from \"%2\": %3")
                           .arg(QDir::toNativeSeparators(copy.contractFile), QDir::toNativeSeparators(copy.jobFile), reason),
                       -1);
}

// Flushes a file's data (or a folder's entries) to the disk; a failure raises PRXException naming it.
void flushToDisk(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    const int answer = fd < 0 ? -1 : (folder ? ::fsync(fd) : ::fdatasync(fd));
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (answer != 0)
        cannotFlush(path, error);
}

// Copies from to a new file to, whole or not at all; answers the system's reason of a failure, empty on
// success. (QFile::copy reports a full disk as "Cannot create ... for output", and a short write sets
// no error: the write of the rest fails with the reason.) The way for a folder that has no unnamed files.
QString copyWholeFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return target.errorString();
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return source.errorString();
        }
        for (qint64 written = 0; written < chunk.size();) {
            const qint64 n = target.write(chunk.constData() + written, chunk.size() - written);
            if (n <= 0) {
                const QString reason = target.error() == QFileDevice::NoError ? QStringLiteral("the write failed") : target.errorString();
                target.cancelWriting();
                return reason;
            }
            written += n;
        }
    }
    if (!target.commit())
        return target.errorString();
    return QString();
}

// Unnamed files are given their name through /proc (linkat of the file itself needs a privilege).
bool canNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// The first pass of a contract copy that is made: the job file's bytes written into an unnamed file in the
// contract's folder, and their write to the disk started, so that the flushes of the second pass find
// most of the data written and share the journal's commits. Answers the file, or -1 when the folder's
// filesystem has no unnamed files (the second pass then copies the old way). A failure raises, and
// leaves nothing behind: an unnamed file goes with its last descriptor. Any thread.
int writeUnnamedCopy(const ContractCopy &copy)
{
    if (!canNameUnnamedFiles())
        return -1;
    const int source = ::open(QFile::encodeName(copy.jobFile).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        cannotMake(copy, systemError(errno));
    struct Closer
    {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } sourceCloser{source}, targetCloser{-1};
    const QString folder = QFileInfo(copy.contractFile).absolutePath();
    const int target = ::open(QFile::encodeName(folder).constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (target < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return -1;
        cannotMake(copy, systemError(errno));
    }
    targetCloser.fd = target;
    std::vector<char> buffer(std::size_t(1) << 18);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotMake(copy, systemError(errno));
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::write(target, buffer.data() + done, std::size_t(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                cannotMake(copy, n < 0 ? systemError(errno) : QStringLiteral("the write failed"));
            done += n;
        }
    }
    // only a hint to the system: the flush of the second pass checks that the data reached the disk
    ::sync_file_range(target, 0, 0, SYNC_FILE_RANGE_WRITE);
    targetCloser.fd = -1;
    return target;
}

// The second pass of a contract copy: its data flushed, then its name given, so that a contract file
// that exists is whole even after a power cut (an existing contract file is kept by a later transfer).
// Takes the copy's unnamed file over. Any thread.
void nameUnnamedCopy(ContractCopy &copy)
{
    const int fd = copy.written;
    copy.written = -1;
    if (::fdatasync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        cannotFlush(copy.contractFile, error);
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(copy.contractFile).constData(),
                                AT_SYMLINK_FOLLOW);
    const int error = errno;
    ::close(fd);
    if (linked != 0)
        cannotMake(copy, systemError(error));
}

// The contract copy of one unit's job file, second pass (the first wrote the data of a copy that is made).
// Any thread: it touches only its two files.
void finishContractFile(ContractCopy &copy, bool hasLink)
{
    if (copy.made) {
        if (copy.written >= 0) {
            nameUnnamedCopy(copy);
        } else {
            const QString reason = copyWholeFile(copy.jobFile, copy.contractFile);
            if (!reason.isEmpty())
                cannotMake(copy, reason);
            // QSaveFile flushes the file too, but passes over a failed flush
            flushToDisk(copy.contractFile, false);
        }
    }
    if (!hasLink)
        return;
    KDSModel contract = PRXShareKDSUtils::loadKDSModel(copy.contractFile, false, false, false, false);
    TKWHTModelEditUtils::preDealContractData(contract);
    TKWHTModelEditUtils::beforeContracData(contract);
    PRXImportHQVUtils::clearProjHQVData(contract, false);
    PRXKDSUtils::saveModelToFile(contract, copy.contractFile, false, nullptr);
}

// A helper thread of the contract copies. Its last step passes through the outcomes' lock, so that what
// it did is ordered before the caller's reading after wait() for ThreadSanitizer too.
class CopyThread : public QThread
{
public:
    CopyThread(std::function<void()> work, std::mutex &outcomes) : m_work(std::move(work)), m_outcomes(outcomes) {}

protected:
    void run() override
    {
        m_work();
        std::lock_guard<std::mutex> lock(m_outcomes);
    }

private:
    std::function<void()> m_work;
    std::mutex &m_outcomes;
};

// Runs work on this thread and on helpers threads more, and returns when all have ended. Qt's threads,
// not the standard library's: the copies make Qt objects, and a thread Qt did not start leaves
// bookkeeping behind it when it ends.
void runOnThreads(int helpers, const std::function<void()> &work, std::mutex &outcomes)
{
    std::vector<std::unique_ptr<CopyThread>> threads;
    // Every started helper is waited for, also when making the next one throws; the lock then orders
    // their ends before their objects go.
    struct WaitForAll
    {
        std::vector<std::unique_ptr<CopyThread>> &threads;
        std::mutex &outcomes;
        ~WaitForAll()
        {
            for (const std::unique_ptr<CopyThread> &thread : threads)
                thread->wait();
            std::lock_guard<std::mutex> lock(outcomes);
        }
    } waitForAll{threads, outcomes};
    threads.reserve(std::size_t(std::max(helpers, 0)));
    for (int h = 0; h < helpers; ++h) {
        threads.push_back(std::make_unique<CopyThread>(work, outcomes));
        threads.back()->start();
    }
    work();
}

// The files that a transfer loads and saves, of the bid project's own folders: the bid, the units' job and
// contract files, the editors.
QStringList transferFiles(ITKWBidDataProvider *provider)
{
    QStringList files{provider->getBidFile()};
    for (int i = 0; i < provider->getJobCount(); ++i)
        files << provider->getJobFileInfos(i)->getPRXFile() << provider->getJobHTFileInfos(i)->getPRXFile();
    if (!provider->getBidEditorFile().isEmpty())
        files << provider->getBidEditorFile();
    for (int i = 0; i < provider->getBuildingEditorCount(); ++i)
        files << provider->getBuildingEditorFileInfos(i)->getPRXFile();
    return files;
}

// Clears the flag of a running transfer on every way out.
struct TransferRunning
{
    bool &flag;
    explicit TransferRunning(bool &f) : flag(f) { flag = true; }
    ~TransferRunning() { flag = false; }
};

} // namespace

TKWNewTKWService::TKWNewTKWService(IPRXServiceFacade *facade, IPRXContextService *context,
                                   VNOList<IVNOServicePluginFacade *> *plugins)
    : m_facade(facade)
    , m_plugins(plugins)
    , m_context(context)
    , m_wizardConfig(std::make_unique<TKWNewWizardConfig>())
{
    m_wizardConfig->initData(context);
    m_servicePlugin = std::make_unique<PRXBaseServicePlugin>(this, plugins);
    if (plugins)
        m_servicePlugin->doRegisterRegionPlugin();
}

TKWNewTKWService::~TKWNewTKWService()
{
    m_threadManager.reset();
    if (m_plugins)
        m_servicePlugin->unRegisterRegionPlugin();
    m_wizardConfig.reset();
    m_servicePlugin.reset();
    m_bidModel = KDSModel();
}

IVNOProjectService *TKWNewTKWService::getVNOProjectService() { return nullptr; }
IVNOService *TKWNewTKWService::getOwner() { return nullptr; }
int TKWNewTKWService::getFirstJobID() { return m_firstJobID; }
void TKWNewTKWService::setFirstJobID(int id) { m_firstJobID = id; }
IPRXContextService *TKWNewTKWService::getTKWContextService() { return m_context; }
KDSModel TKWNewTKWService::getBidModel() { return m_bidModel; }
void TKWNewTKWService::setBidModel(KDSModel model) { m_bidModel = model; }
void TKWNewTKWService::setNewTKWProgressForm(IPRXProgressForm *form) { m_progressForm = form; }
QString TKWNewTKWService::getBidFilePath() { return m_bidFilePath; }
void TKWNewTKWService::setBidFilePath(const QString &path) { m_bidFilePath = path; }
TKWNewWizardConfig *TKWNewTKWService::getNewWizardConfig() const { return m_wizardConfig.get(); }

std::vector<ITKWQueryValuePlugin *> *TKWNewTKWService::getQueryValuePluginContainer() { return &m_queryValuePlugins; }
std::vector<ITKWNewTKWReservedPlugin *> *TKWNewTKWService::getReservedPluginContainer() { return &m_reservedPlugins; }
std::vector<ITKWTransferBidPlugin *> *TKWNewTKWService::getTransferBidPluginContainer() { return &m_transferBidPlugins; }
std::vector<ITKWAfterCopyJobDataPlugin *> *TKWNewTKWService::getAfterCopyJobDataPluginContainer() { return &m_afterCopyJobDataPlugins; }
std::vector<ITKWAfterDealJobDataPlugin *> *TKWNewTKWService::getAfterDealJobDataPluginContainer() { return &m_afterDealJobDataPlugins; }
std::vector<ITKWNewTKWEventPlugin *> *TKWNewTKWService::getNewTKWPluginEventContainer() { return &m_newTKWEventPlugins; }
std::vector<ITKWAfterTransferJobPlugin *> *TKWNewTKWService::getAfterTransferJobPluginContainer() { return &m_afterTransferJobPlugins; }
std::vector<ITKWCheckBidNodePlugin *> *TKWNewTKWService::getCheckBidNodePluginContainer() { return &m_checkBidNodePlugins; }
std::vector<ITKWBeforeCopyJobDataPlugin *> *TKWNewTKWService::getBeforeCopyJobDataPluginContainer() { return &m_beforeCopyJobDataPlugins; }
std::vector<ITKWQueryCollectCorrelationsPlugin *> *TKWNewTKWService::getQueryCollectCorrelationsPluginContainer() { return &m_collectCorrelationsPlugins; }
std::vector<ITKWFirstEventPlugin *> *TKWNewTKWService::getFirstPluginEventContainer() { return &m_firstEventPlugins; }

QVariant TKWNewTKWService::queryFirstPluginValue(const QString &key, const QString &secondText)
{
    QVariant result;
    if (!m_queryValuePlugins.empty())
        m_queryValuePlugins.front()->queryValue(result, key, secondText);
    return result;
}

void TKWNewTKWService::doAfterCopyBidData(KDSModel bidModel, IPRXBidDataProvider *provider)
{
    for (ITKWTransferBidPlugin *plugin : m_transferBidPlugins)
        plugin->doAfterCopyBidData(bidModel, provider);
}

void TKWNewTKWService::doAfterTransferBid(KDSModel bidModel, IPRXBidDataProvider *provider)
{
    for (ITKWTransferBidPlugin *plugin : m_transferBidPlugins)
        plugin->doAfterTransferBid(bidModel, provider);
}

void TKWNewTKWService::doAfterCopyJobData(KDSModel sourceModel, KDSModel jobModel)
{
    for (ITKWAfterCopyJobDataPlugin *plugin : m_afterCopyJobDataPlugins)
        plugin->doAfterCopyJobData(sourceModel, jobModel);
}

void TKWNewTKWService::doAfterDealJobData(KDSModel jobModel)
{
    for (ITKWAfterDealJobDataPlugin *plugin : m_afterDealJobDataPlugins)
        plugin->doAfterDealJobData(jobModel);
}

void TKWNewTKWService::doNewTKWPluginEvent(KDSModel model, const QVariant &argument)
{
    for (ITKWNewTKWEventPlugin *plugin : m_newTKWEventPlugins)
        plugin->doNewTKWPluginEvent(model, argument);
}

void TKWNewTKWService::doAfterTransferJob(KDSModel jobModel, KDSModel sourceModel)
{
    for (ITKWAfterTransferJobPlugin *plugin : m_afterTransferJobPlugins)
        plugin->doAfterTransferJob(jobModel, sourceModel);
}

void TKWNewTKWService::doCheckBidNode(const QString &text, KDSRecord bidNode, QString bidFile, QString &message)
{
    for (ITKWCheckBidNodePlugin *plugin : m_checkBidNodePlugins)
        plugin->doCheckBidNode(text, bidNode, bidFile, message);
}

void TKWNewTKWService::doBeforeCopyJobData(KDSModel jobModel)
{
    for (ITKWBeforeCopyJobDataPlugin *plugin : m_beforeCopyJobDataPlugins)
        plugin->doBeforeCopyJobData(jobModel);
}

void TKWNewTKWService::doQueryCollectCorrelations(bool &isCollect)
{
    for (ITKWQueryCollectCorrelationsPlugin *plugin : m_collectCorrelationsPlugins)
        plugin->doQueryCollectCorrelations(isCollect);
}

void TKWNewTKWService::doFirstPluginEvent(const QVariant &argument)
{
    if (!m_firstEventPlugins.empty())
        m_firstEventPlugins.front()->doFirstPluginEvent(argument);
}

void TKWNewTKWService::progress(const QString &text, int percent)
{
    if (m_progressForm)
        m_progressForm->setProgress(text, percent);
}

QString TKWNewTKWService::regionFolder()
{
    if (!m_context)
        return PRXInstallPathUtils::getYFMRegionPath(QString(), QString());
    return PRXInstallPathUtils::getYFMRegionPath(m_context->getRegionName(), m_context->getRegionSecondText());
}

ITKWBidDataProvider *TKWNewTKWService::createTKWBidDataProvider(IPRXBidDataProvider *source)
{
    return tkwconversion::makeTKWProviderFromPRX(source);
}

void TKWNewTKWService::transferPRXToTKW(ITKWBidDataProvider *provider, bool isOK)
{
    if (m_isTransferring)
        throw PRXException(QStringLiteral("a conversion of this project is already running"), -1);
    TransferRunning running(m_isTransferring);

    debugLine();
    checkBeforeTransfer(provider, isOK);
    progress(c_sGenerating, 10);
    {
        // Held for the whole transfer: the template hashes the units store are written once, at the end.
        PRXIniFileUpdateLocker locker(provider->getBidConfigIni());
        // The transfer's files are saved once or twice each, many at once: their folders are looked
        // through for leftovers of killed saves once, here, and flushed once at the end, not at every
        // save. (A failing transfer has them flushed too, when the batch goes.)
        KDSModelFile::Batch files(transferFiles(provider));
        copyBidProjectFile(provider);
        progress(c_sGenerating, 20);
        copyUnitFiles(provider);
        progress(c_sGenerating, 30);
        convertUnitProjects(provider);
        // every file saved is on the disk under its name before the transfer reports success
        files.flush();
        progress(c_sGenerating, 95);
        debugLine();
    }
}

void TKWNewTKWService::checkBeforeTransfer(ITKWBidDataProvider *provider, bool isOK)
{
    if (!isOK || !provider)
        throw PRXException(c_sReadFailed, -1);
    const int jobCount = provider->getJobCount();
    if (jobCount == 0)
        throw PRXException(c_sUnitMissing, -1);
    for (int i = 0; i < jobCount; ++i) {
        const QString jobFile = provider->getJobFileInfos(i)->getPRXFile();
        if (!fileExists(jobFile)) {
            // the refusal's text is the product's own and names no file: the log says which one is missing
            qCWarning(tkwLog).noquote() << QStringLiteral("the job file \"%1\" of a unit project does not exist")
                                               .arg(QDir::toNativeSeparators(jobFile));
            throw PRXException(c_sUnitMissing, -1);
        }
    }

    const QString bidFile = provider->getBidFile();
    QString message;
    doCheckBidNode(provider->getClassificationID(), KDSRecord(), bidFile, message);
    if (!message.isEmpty())
        throw PRXException(message, -1);

    // Only read: this copy of the bid is never saved.
    const KDSModel bid = PRXShareKDSUtils::loadKDSModel(bidFile, false, false, false, false);
    const KDSTable nodes = bid.findTable(pdnBusinessDB, ptnBidNode);
    const int count = nodes.isNull() ? 0 : nodes.recordCount();
    for (int i = 0; i < count; ++i) {
        const KDSRecord node = nodes.record(i);
        progress(QStringLiteral("%1(%2/%3)").arg(c_sChecking, QString::number(i + 1), QString::number(count)), 8);
        if (!node.hasField(c_sNormDBID) || !node.hasField(c_sNodeType) || node.asInteger(c_sNodeType) != 2)
            continue;
        IPRXNormDBInfo *normDB = m_context ? m_context->findNormDB(node.asInteger(c_sNormDBID)) : nullptr;
        if (!normDB)
            throw PRXException(c_sNormDBMissing, -1);
        doCheckBidNode(normDB->getNormDBName(), node, bidFile, message);
        if (!message.isEmpty())
            throw PRXException(message, -1);
    }
}

void TKWNewTKWService::copyBidProjectFile(ITKWBidDataProvider *provider)
{
    setBidFilePath(provider->getBidFile());
    m_wizardConfig->initBidHashValue(provider);
    TKWCopyPRXToVELD bidLevel(this, regionFolder(), m_wizardConfig.get(), provider, true, 0, m_bidClassificationID);
    bidLevel.execute();
}

void TKWNewTKWService::copyUnitFiles(ITKWBidDataProvider *provider)
{
    const bool hasLink = fileExists(provider->getWorkPath() + c_sHQVLink);
    // The provider is asked on this thread only; the copies then run on up to the ideal count of threads
    // (this one among them), because one after the other they were the longest serial step of a transfer.
    std::vector<ContractCopy> copies;
    for (int i = 0; i < provider->getJobCount(); ++i)
        copies.push_back({provider->getJobFileInfos(i)->getPRXFile(), provider->getJobHTFileInfos(i)->getPRXFile(), false,
                          nullptr, -1});
    // Guards the copies' outcomes: it hands them from the helpers to this thread in a way ThreadSanitizer
    // sees (QThread::wait orders them with a lock of Qt's that it cannot see).
    std::mutex outcomes;
    // The unnamed files of a group stay open between its two passes: a group at a time keeps the
    // descriptors of a project with thousands of units within the process's limit.
    constexpr int c_nGroup = 128;
    struct CloseUnnamed
    {
        std::vector<ContractCopy> &copies;
        ~CloseUnnamed()
        {
            for (ContractCopy &copy : copies) {
                if (copy.written >= 0)
                    ::close(copy.written);
                copy.written = -1;
            }
        }
    } closeUnnamed{copies};
    const int ideal = PRXSysUtils::idealThreadCount();
    for (int first = 0; first < int(copies.size()); first += c_nGroup) {
        const int end = std::min(first + c_nGroup, int(copies.size()));
        const int helpers = std::min(std::max(ideal, 1), end - first) - 1;
        // Claimed in job order and none after a failure, in both passes: every copy before the first
        // failing one has been tried, so the failure reported is the one a copy after the other would
        // have met.
        std::atomic<int> next{first};
        std::atomic<bool> failed{false};
        const auto write = [&copies, &next, &failed, &outcomes, end]() {
            for (int i = next++; i < end && !failed; i = next++) {
                ContractCopy &copy = copies[std::size_t(i)];
                // An existing contract file is kept: it may hold a contract the user already works on. A
                // copy that could not be made fails here, not later when the contract job does not open.
                const bool made = !QFileInfo(copy.contractFile).isFile();
                int written = -1;
                std::exception_ptr failure;
                try {
                    if (made)
                        written = writeUnnamedCopy(copy);
                } catch (...) {
                    failure = std::current_exception();
                    failed = true;
                }
                std::lock_guard<std::mutex> lock(outcomes);
                copy.made = made && !failure;
                copy.written = written;
                copy.failure = failure;
            }
        };
        runOnThreads(helpers, write, outcomes);
        // the second pass ends before the first copy that failed in the first
        int written = first;
        {
            std::lock_guard<std::mutex> lock(outcomes);
            while (written < end && !copies[std::size_t(written)].failure)
                ++written;
        }
        next = first;
        failed = false;
        const auto finish = [&copies, &next, &failed, &outcomes, written, hasLink]() {
            for (int i = next++; i < written && !failed; i = next++) {
                ContractCopy &copy = copies[std::size_t(i)];
                std::unique_lock<std::mutex> lock(outcomes);
                ContractCopy mine = copy;
                copy.written = -1;
                lock.unlock();
                std::exception_ptr failure;
                try {
                    finishContractFile(mine, hasLink);
                } catch (...) {
                    failure = std::current_exception();
                    failed = true;
                }
                lock.lock();
                copy.made = mine.made && !failure;
                copy.failure = failure;
            }
        };
        runOnThreads(helpers, finish, outcomes);
        std::lock_guard<std::mutex> lock(outcomes);
        for (int i = first; i < end; ++i) {
            if (copies[std::size_t(i)].failure)
                std::rethrow_exception(copies[std::size_t(i)].failure);
        }
    }
    // The units overwrite their job files next, and a contract copy is then the only copy of the pricing
    // job: its name must be on the disk before that. Each copy's data is flushed by itself; the folders
    // once for all (also of the prepared contracts, whose saves leave it to the transfer's batch).
    QStringList folders;
    for (const ContractCopy &copy : copies) {
        if (copy.made || hasLink) {
            const QString folder = QFileInfo(copy.contractFile).absolutePath();
            if (!folders.contains(folder))
                folders.append(folder);
        }
    }
    for (const QString &folder : qAsConst(folders))
        flushToDisk(folder, true);
}

void TKWNewTKWService::initBidClassificationID(ITKWBidDataProvider *provider, const KDSModel &bidModel)
{
    m_bidClassificationID = provider->getBidClassificationID();
    if (!m_bidClassificationID.isEmpty())
        return;
    const KDSTable options = bidModel.findTable(dbnBusinessDB, ptnBidOption);
    if (!options.isNull() && options.recordCount() > 0 && options.record(0).hasField(c_sBidClassificationID))
        m_bidClassificationID = options.record(0).asString(c_sBidClassificationID);
}

void TKWNewTKWService::convertUnitProjects(ITKWBidDataProvider *provider)
{
    m_threadManager.reset();
    m_bidModel = PRXShareKDSUtils::loadKDSModel(getBidFilePath(), false, false, false, false);
    initBidClassificationID(provider, m_bidModel);
    m_threadManager = std::make_unique<PRXTransitionThreadManager>(m_progressForm, c_sConvertingUnits);

    for (int i = 0; i < provider->getJobCount(); ++i) {
        if (i == 0)
            setFirstJobID(provider->getJobFileInfos(0)->getJobID());
        m_threadManager->addThread(new TKWCopyPRXToVELD(this, regionFolder(), m_wizardConfig.get(), provider, false,
                                                        i, m_bidClassificationID));
    }
    const QString bidEditor = provider->getBidEditorFile();
    if (!bidEditor.isEmpty()) {
        // The editor's file info id: its bid node (NodeType 3) when the provider knows one.
        int editorID = 0;
        const KDSModel readOnly = provider->getReadOnlyBidModel();
        const KDSTable nodes = readOnly.findTable(dbnBusinessDB, ptnBidNode);
        for (int r = 0; !nodes.isNull() && r < nodes.recordCount(); ++r) {
            if (nodes.record(r).hasField(c_sNodeType) && nodes.record(r).asInteger(c_sNodeType) == 3) {
                editorID = nodes.record(r).id();
                break;
            }
        }
        m_threadManager->addThread(new TKWCopyBidEditorPRXToVELD(this, regionFolder(), m_wizardConfig.get(), provider,
                                                                 false, bidEditor, bidEditor, editorID, 3,
                                                                 m_bidClassificationID));
    }
    for (int i = 0; i < provider->getBuildingEditorCount(); ++i) {
        IPRXJobFileInfo *info = provider->getBuildingEditorFileInfos(i);
        m_threadManager->addThread(new TKWCopyPRXToVELD(this, regionFolder(), m_wizardConfig.get(), provider, false,
                                                        info->getPRXFile(), info->getPRXFile(), info->getJobID(), 4,
                                                        m_bidClassificationID));
    }

    // A failed unit does not stop the others; the bid keeps what the converted ones merged into it, and
    // then the first failure reaches the caller.
    std::exception_ptr failure;
    try {
        m_threadManager->startThreadList();
    } catch (...) {
        failure = std::current_exception();
    }
    PRXKDSUtils::saveModelToFile(m_bidModel, getBidFilePath(), false, nullptr);
    m_bidModel = KDSModel();
    if (failure)
        std::rethrow_exception(failure);
}

void TKWNewTKWService::clearReportTables(IPRXBidService *bidService)
{
    IPRXBidProjectService *project = bidService ? bidService->getBidProjectService() : nullptr;
    IPRXFuncDataService *funcData = project ? project->getFuncDataService() : nullptr;
    const KDSModel model = funcData ? funcData->getFuncDataModel() : KDSModel();
    if (model.isNull())
        return;
    for (const QString *name : {&ptnReport, &ptnReportFolder}) {
        KDSTable table = model.findTable(pdnBusinessDB, *name);
        if (!table.isNull())
            table.clear();
    }
    const KDSTable nodes = model.findTable(pdnBusinessDB, ptnBidNode);
    for (int i = 0; !nodes.isNull() && i < nodes.recordCount(); ++i) {
        KDSRecord node = nodes.record(i);
        for (const QString *field : {&c_sReportIDs, &c_sReportFolderIDs}) {
            if (node.hasField(*field))
                node.setIsNull(*field, true);
        }
    }
}
