#include "TKWHTJobProjectReader.h"

#include "KDSCommand.h"
#include "PRXException.h"
#include "PRXKDSUtils.h"
#include "PRXNewJobUpdateService.h"
#include "TKWConsts.h"
#include "TKWHTJobUpdateServiceMaker_p.h"
#include "TKWJobDataProvider.h"
#include "private/TKWLogCategories_p.h"

TKWHTJobProjectReader::TKWHTJobProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseJobProjectReader(context, plugins)
{
}

TKWHTJobProjectReader::~TKWHTJobProjectReader() = default;

bool TKWHTJobProjectReader::isNeedUpdateSingleJob()
{
    return true;
}

void TKWHTJobProjectReader::setHTJobID(int id)
{
    m_jobID = id;
}

int TKWHTJobProjectReader::getHTJobID() const
{
    return m_jobID;
}

IPRXJobDataProvider *TKWHTJobProjectReader::createJobDataProvider(const QString &fileName, bool isReadOnly,
                                                                  const QString &password, int jobID)
{
    auto provider = std::make_unique<TKWJobDataProvider>(fileName, isReadOnly, jobID);
    provider->setPassWord(password);
    return provider.release();
}

namespace {

tkwjob::HTJobUpdateServiceMaker s_htJobUpdateServiceMaker = nullptr;

} // namespace

namespace tkwjob {

void setHTJobUpdateServiceMaker(HTJobUpdateServiceMaker maker) { s_htJobUpdateServiceMaker = maker; }
HTJobUpdateServiceMaker htJobUpdateServiceMaker() { return s_htJobUpdateServiceMaker; }

} // namespace tkwjob

std::unique_ptr<PRXNewJobUpdateService> TKWHTJobProjectReader::createUpdateService(IPRXJobDataProvider *provider)
{
    if (s_htJobUpdateServiceMaker)
        return s_htJobUpdateServiceMaker(getContextService(), provider, getServicePluginList());
    return std::make_unique<PRXNewJobUpdateService>(getContextService(), provider, getServicePluginList());
}

void TKWHTJobProjectReader::updateSingleJob(IPRXJobDataProvider *provider, KDSModel oldModel)
{
    try {
        runUpdate(provider, oldModel);
    } catch (const PRXException &e) {
        if (e.getCode() == c_nHTJobUpdatePassedOnCode)
            throw;
        throw PRXException(c_sHTJobUpdateFailed.arg(e.getMessage(), 0, QLatin1Char(' ')), c_nHTJobUpdateFailedCode);
    }
    // other exceptions (the engine's KDSException among them) pass unchanged
}

void TKWHTJobProjectReader::runUpdate(IPRXJobDataProvider *provider, KDSModel oldModel)
{
    std::unique_ptr<PRXNewJobUpdateService> service = createUpdateService(provider);
    service->setJobID(m_jobID);
    service->loadPlugins();
    service->setOldProjModel(oldModel);
    service->setPopupProgressForm(getUpdateProgressForm());
    const bool updated = service->updateJob(1, nullptr, QString());
    KDSModel newModel;
    try {
        newModel = service->getNewProjModel();
        // an upgrade that made nothing must not overwrite the contract file with nothing
        if (newModel.isEmpty())
            throw PRXException(QStringLiteral("The upgrade of the contract job file %1 produced no data model.")
                                   .arg(provider->getJobKDSFile()),
                               -1);
        PRXKDSUtils::saveModelToFile(newModel, provider->getJobKDSFile(), false, nullptr);
    } catch (...) {
        // what the upgrade wrote beside the file (a template hash) goes back with the unsaved file
        service->undoOnFailure();
        throw;
    }
    service->commitUndoOnFailure();
    qCDebug(tkwLog) << "contract job file" << provider->getJobKDSFile()
                    << (updated ? "upgraded into its template" : "upgraded on its own data model");
    // kept only once it is written: after a failure the reader holds no model its file does not have
    setJobModel(newModel);
    service.reset();
    // the automatic upgrade leaves no undo step
    if (updated)
        newModel.fetchCommand();
}
