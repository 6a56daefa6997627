#include "TKWHTJobProjectReader.h"

#include "KDSCommand.h"
#include "PRXException.h"
#include "PRXKDSUtils.h"
#include "TKWConsts.h"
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

std::unique_ptr<TKWHTJobProjectReader::UpdateStep> TKWHTJobProjectReader::createUpdateService(IPRXJobDataProvider *)
{
    throw PRXException(QStringLiteral("This version cannot upgrade a contract job file of an older data model."), -1);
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
    std::unique_ptr<UpdateStep> service = createUpdateService(provider);
    service->setJobID(m_jobID);
    service->loadPlugins();
    service->setOldProjModel(oldModel);
    service->setPopupProgressForm(getUpdateProgressForm());
    QString message;
    const bool updated = service->updateJob(1, nullptr, message);
    if (!updated)
        qCDebug(tkwLog) << "the upgrade of the contract job" << provider->getJobKDSFile() << "answered false:" << message;
    KDSModel newModel = service->getNewProjModel();
    // an upgrade that made nothing must not overwrite the contract file with nothing
    if (newModel.isEmpty())
        throw PRXException(QStringLiteral("The upgrade of the contract job file %1 produced no data model.")
                               .arg(provider->getJobKDSFile()),
                           -1);
    PRXKDSUtils::saveModelToFile(newModel, provider->getJobKDSFile(), false, nullptr);
    // kept only once it is written: after a failure the reader holds no model its file does not have
    setJobModel(newModel);
    service.reset();
    // the automatic upgrade leaves no undo step
    if (updated)
        newModel.fetchCommand();
}
