/*
 * Upgrades a bid project in two phases: the models are first converted in memory, then written to
 * their files, so a failed conversion leaves the project files untouched. runUpdate converts the
 * bid model through its handler, then runs one job service for each existing file and lets the bid
 * service take over the results of type 1 files. Changed models wait in a list together with their
 * services, because a service must live until its save is confirmed or its outside writes are
 * undone. The bid is saved last.
 */
#include "PRXUpdateServiceMgr.h"

#include "IPRXBidDataProvider.h"
#include "IPRXJobDataProvider.h"
#include "IPRXJobFileInfo.h"
#include "IPRXProgressForm.h"
#include "KDSException.h"
#include "KDSTable.h"
#include "PRXBaseUpdateModelHandler.h"
#include "PRXException.h"
#include "PRXJobDataProvider.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PRXNewBidUpdateService.h"
#include "PRXNewJobUpdateService.h"
#include "PRXProgramVersion.h"
#include "PlatformTrace.h"
#include "VNOFileUtils.h"

#include <QFileInfo>

#include <vector>

namespace {

/// A file of the project and the update type its upgrade asks for.
struct UpgradeFile
{
    int jobID;
    QString fileName;
    // 1 for a job, 4 for a building editor, 5 for the bid editor; only type 1 is synchronised into
    // the bid.
    int updateType;
};

/// An upgraded model waiting to be saved, with the service whose hash writes its save confirms.
struct PendingSave
{
    KDSModel model;
    QString fileName;
    // Reset once the file is saved, so a null service marks an entry that a later failure must not
    // undo.
    std::unique_ptr<PRXNewJobUpdateService> service;
    // Kept alive with the service, which holds only a plain pointer to it.
    std::unique_ptr<IPRXJobDataProvider> provider;
};

// The order here is the order of upgrading and of saving. Three jobs, a bid editor and two
// building editors give six entries; whether a file exists is checked later.
std::vector<UpgradeFile> filesOf(IPRXBidDataProvider *bid)
{
    std::vector<UpgradeFile> files;
    for (int i = 0; i < bid->getJobCount(); ++i) {
        const IPRXJobFileInfo *info = bid->getJobFileInfos(i);
        files.push_back({info->getJobID(), info->getPRXFile(), 1});
    }
    if (!bid->getBidEditorFile().isEmpty())
        files.push_back({-1, bid->getBidEditorFile(), 5});
    for (int i = 0; i < bid->getBuildingEditorCount(); ++i) {
        const IPRXJobFileInfo *info = bid->getBuildingEditorFileInfos(i);
        files.push_back({info->getJobID(), info->getPRXFile(), 4});
    }
    return files;
}

void saveUpgraded(const KDSModel &model, const QString &fileName)
{
    // a template that lost every table would wipe the project file: refuse it
    if (model.isEmpty())
        throw PRXException(QStringLiteral("The upgrade of %1 produced an empty model; the file was left as it was.")
                               .arg(QFileInfo(fileName).fileName()), -1);
    PRXKDSUtils::saveModelToFile(model, fileName, false);
}

} // namespace

PRXUpdateServiceMgr::PRXUpdateServiceMgr(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins,
                                         IPRXDataProvider *provider)
    : m_context(context)
    , m_plugins(plugins)
    , m_provider(provider)
{
}

PRXUpdateServiceMgr::~PRXUpdateServiceMgr() = default;

// With this null runUpdate answers false, so only a subclass that overrides it upgrades anything.
IPRXUpdateService *PRXUpdateServiceMgr::createBidUpdateService() { return nullptr; }
IPRXUpdateService *PRXUpdateServiceMgr::getJobUpdateService() { return m_jobService; }
IPRXUpdateService *PRXUpdateServiceMgr::getBidUpdateService() { return m_bidService; }

bool PRXUpdateServiceMgr::runUpdate()
{
    PlatformTrace::record(QStringLiteral("PRXUpdateServiceMgr::runUpdate()"));
    IPRXBidDataProvider *bid = getBidDataProvider();
    if (!bid)
        return false;
    // Owned at once, so a service of another type is also deleted on the early return below.
    std::unique_ptr<IPRXUpdateService> created(createBidUpdateService());
    auto *bidService = dynamic_cast<PRXNewBidUpdateService *>(created.get());
    if (!bidService)
        return false;
    m_bidService = created.get();
    std::vector<PendingSave> pending;
    // Declared after the services' owners and therefore destroyed before them: both pointers are
    // cleared before the services go, on a return and on an exception alike.
    struct Reset
    {
        PRXUpdateServiceMgr *manager;
        ~Reset() { manager->m_bidService = manager->m_jobService = nullptr; }
    } reset{this};

    try {
        // 1. the bid model: old data into the new template, or the short path for a current one
        bidService->setPopupProgressForm(m_progressForm);
        bidService->setOldProjModel(bid->getReadOnlyBidModel());
        bidService->loadPlugins();
        bidService->reportProgress(QStringLiteral("Upgrading the bid file"), 0);
        // Stops the run before any job is opened.
        if (bidService->getNewProjModel().isNull())
            throw PRXException(QStringLiteral("No template to upgrade the bid file %1 into.")
                                   .arg(QFileInfo(bid->getBidFile()).fileName()), -1);
        bool bidChanged = false;
        {
            // The block ends the handler's life before dealBidProModel runs; without a handler
            // bidChanged stays false.
            std::unique_ptr<PRXBaseUpdateModelHandler> handler(bidService->createUpdateBidModelHandler());
            if (handler)
                bidChanged = handler->doUpdate();
        }
        if (bidChanged)
            bidService->dealBidProModel();
        const KDSModel newBid = bidService->getNewProjModel();
        // Taken from the new bid model, since the job results synchronised through these nodes
        // have to be saved with it.
        const KDSTable nodes = newBid.findTable(dbnBusinessDB, ptnBidNode);

        // 2. every job and editor file of the bid, in the provider's order
        const std::vector<UpgradeFile> files = filesOf(bid);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const UpgradeFile &file = files[i];
            // A listed file that is not on disk is passed over, and the others are still upgraded.
            if (!fileExists(file.fileName))
                continue;
            auto provider = std::make_unique<PRXJobDataProvider>(file.fileName, false, file.jobID);
            // Has to be set before loadModel reads the file.
            provider->setPassWord(bid->getPassWord());
            std::unique_ptr<PRXNewJobUpdateService> jobService(
                bidService->createNewJobUpdateService(m_context, provider.get(), m_plugins));
            if (!jobService)
                continue;
            m_jobService = jobService.get();
            jobService->setJobID(file.jobID);
            jobService->setPopupProgressForm(m_progressForm);
            // The job is upgraded under the same classification as its bid.
            jobService->getBidClassificationConfig()->setIdentifier(bidService->getBidClassificationConfig()->getIdentifier());
            jobService->setOldProjModel(provider->loadModel());
            jobService->loadPlugins();
            // Keeps the jobs between the bid's 0 and the saving step's 90: four files report 10,
            // 30, 50 and 70.
            const int percent = 10 + int(80 * i / files.size());
            bidService->reportProgress(QStringLiteral("Upgrading %1").arg(QFileInfo(file.fileName).fileName()), percent);
            const bool jobChanged = jobService->updateJob(file.updateType, &m_mutex, QString());
            m_jobService = nullptr;
            if (!jobChanged) {
                // a current job stays as it is; nothing it decided needs taking back
                jobService->commitUndoOnFailure();
                continue;
            }
            const KDSModel upgraded = jobService->getNewProjModel();
            const KDSRecord node = nodes.isNull() ? KDSRecord() : nodes.findByID(file.jobID);
            // A job without a node in the new bid is still upgraded and saved, just not
            // synchronised.
            if (file.updateType == 1 && !node.isNull())
                bidService->syncUpdatedJobToBid(node, upgraded);
            // One upgraded file is enough to have the bid written, even when the bid's own model
            // was current.
            bidChanged = true;
            pending.push_back({upgraded, file.fileName, std::move(jobService), std::move(provider)});
        }

        // 3. the saves: every job, then the bid, whose jobs are then all current
        bidService->reportProgress(QStringLiteral("Saving the upgraded files"), 90);
        // Confirmed one by one: if the third of five saves throws, the first two files stay
        // upgraded, the services of the other three are undone, and the bid file is not written.
        for (PendingSave &save : pending) {
            saveUpgraded(save.model, save.fileName);
            save.service->commitUndoOnFailure();
            save.service.reset();
        }
        if (bidChanged) {
            KDSModel saved = newBid;
            // Stamped only after every job save succeeded, so a failed run does not leave a bid
            // file marked as current.
            saved.setVersion(c_sPRXProgramVersion);
            saveUpgraded(saved, bid->getBidFile());
        }
        bidService->commitUndoOnFailure();
        bidService->reportProgress(QStringLiteral("Upgrade finished"), 100);
        return bidChanged;
    } catch (...) {
        // the hashes of files not saved go back, so that the next open upgrades them again
        for (PendingSave &save : pending) {
            if (save.service)
                save.service->undoOnFailure();
        }
        bidService->undoOnFailure();
        throw;
    }
}

IPRXJobDataProvider *PRXUpdateServiceMgr::getJobDataProvider() { return dynamic_cast<IPRXJobDataProvider *>(m_provider); }
// The provider's type decides: for one that is not a bid's this is null, and runUpdate does
// nothing.
IPRXBidDataProvider *PRXUpdateServiceMgr::getBidDataProvider() { return dynamic_cast<IPRXBidDataProvider *>(m_provider); }
IPRXContextService *PRXUpdateServiceMgr::getContextService() const { return m_context; }
VNOList<IVNOServicePluginFacade *> *PRXUpdateServiceMgr::getServicePluginList() const { return m_plugins; }
IPRXDataProvider *PRXUpdateServiceMgr::getDataProvider() const { return m_provider; }
void PRXUpdateServiceMgr::setUpdateProgressForm(IPRXProgressForm *progressForm) { m_progressForm = progressForm; }
IPRXProgressForm *PRXUpdateServiceMgr::getUpdateProgressForm() const { return m_progressForm; }
