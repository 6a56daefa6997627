/*
 * Upgrades one job into a template model. updateJob makes sure there is an old model, loads the
 * plugins, makes the template the new model and lets a handler do the update; on success the
 * after-update plugins run and the program version is stamped. The steps share the old and new
 * models held by the base service. updateJob itself does not save the result, which stays in
 * getNewProjModel.
 */
#include "PRXNewJobUpdateService.h"

#include "IPRXAfterJobUpdatePlugin.h"
#include "IPRXJobDataProvider.h"
#include "IPRXProgressForm.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXException.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "PRXUpdateNewJobModelHandler.h"

#include <QFileInfo>

#include <memory>

namespace {

QString seriesOf(const KDSModel &model)
{
    // A null model, a missing Option table or an empty one all lead to an empty series.
    const KDSTable option = model.isNull() ? KDSTable() : model.findTable(dbnBusinessDB, ptnOption);
    if (option.isNull() || option.recordCount() == 0)
        return QString();
    const KDSRecord row = option.record(0);
    return row.hasField(QStringLiteral("NormDBSeriesID")) ? row.asString(QStringLiteral("NormDBSeriesID")) : QString();
}

} // namespace

PRXNewJobUpdateService::PRXNewJobUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                                               VNOList<IVNOServicePluginFacade *> *plugins)
    : PRXBaseUpdateService(context, provider, plugins)
    , m_jobProvider(provider)
{
    if (provider)
        setJobID(provider->getJobID());
}

PRXNewJobUpdateService::~PRXNewJobUpdateService() = default;

IPRXJobDataProvider *PRXNewJobUpdateService::getJobDataProvider() const { return m_jobProvider; }
int PRXNewJobUpdateService::getUpdateType() const { return m_updateType; }

QString PRXNewJobUpdateService::getClassificationID()
{
    const QString own = PRXBaseUpdateService::getClassificationID();
    // The fallback needs the old model, so before that is set or loaded the answer can be empty.
    return own.isEmpty() ? seriesOf(getOldProjModel()) : own;
}

PRXClassificationConfig *PRXNewJobUpdateService::getJobClassificationConfig(KDSModel model, int)
{
    const QString series = seriesOf(model);
    // The model's own series goes before the service's classification id. The member is reused, so
    // the next call changes what an earlier returned pointer shows.
    m_jobClassificationConfig.setIdentifier(series.isEmpty() ? getClassificationID() : series);
    return &m_jobClassificationConfig;
}

// A null template makes updateJob throw, so a product must override this for a job upgrade to
// succeed.
KDSModel PRXNewJobUpdateService::getNewJobTempletModel(KDSModel, int) { return KDSModel(); }
IPRXAfterJobUpdatePlugin *PRXNewJobUpdateService::createPRXUpdateOnNonActualEstiPlugin() { return nullptr; }
PRXBaseUpdateModelHandler *PRXNewJobUpdateService::createUpdateFuncDataHandler() { return nullptr; }

PRXBaseUpdateModelHandler *PRXNewJobUpdateService::createUpdateJobModelHandler(PRXMutex *mutex)
{
    return new PRXUpdateNewJobModelHandler(m_updateType, mutex, getContextService(), m_jobProvider, this,
                                           getPopupProgressForm());
}

bool PRXNewJobUpdateService::updateJob(int updateType, PRXMutex *mutex, const QString &msg)
{
    // Stored first because createUpdateJobModelHandler takes the type from this member and not
    // from a parameter.
    m_updateType = updateType;
    const QString fileName = m_jobProvider ? QFileInfo(m_jobProvider->getJobKDSFile()).fileName() : QString();
    const QString text = msg.isEmpty() ? QStringLiteral("Upgrading %1").arg(fileName) : msg;
    try {
        reportProgress(text, 0);
        // An old model set beforehand is used as it is, and the job file is then not loaded.
        if (getOldProjModel().isNull()) {
            if (!m_jobProvider)
                throw PRXException(QStringLiteral("The job upgrade has neither an old model nor a job file."), -1);
            setOldProjModel(m_jobProvider->loadModel());
        }
        loadPlugins();
        const KDSModel templet = getNewJobTempletModel(getOldProjModel(), updateType);
        if (templet.isNull())
            throw PRXException(QStringLiteral("No template to upgrade the job file %1 into.").arg(fileName), -1);
        // Must come before the handler runs, as the upgraded model is later taken from
        // getNewProjModel.
        setNewProjModel(templet);
        reportProgress(text, 10);

        std::unique_ptr<PRXBaseUpdateModelHandler> handler(createUpdateJobModelHandler(mutex));
        // An override may return null; the framework's own handler then does the work.
        if (!handler)
            handler = std::make_unique<PRXUpdateNewJobModelHandler>(updateType, mutex, getContextService(),
                                                                    m_jobProvider, this, getPopupProgressForm());
        const bool loaded = handler->doUpdate();
        // The handler is destroyed before the plugins get the upgraded model.
        handler.reset();
        reportProgress(text, 80);

        // When the handler reports false, the plugins and the version stamp are skipped; progress
        // still reaches 100 and the caller gets false.
        if (loaded) {
            KDSModel upgraded = getNewProjModel();
            const auto afterJobUpdate = getAfterJobUpdatePluginContainer()->plugins();
            for (IPRXAfterJobUpdatePlugin *plugin : afterJobUpdate)
                plugin->doAfterJobUpdate(m_jobProvider, upgraded);
            // Runs after the container's plugins, so it sees their changes; it is owned here and
            // deleted at the end of this block.
            std::unique_ptr<IPRXAfterJobUpdatePlugin> nonActualEsti(createPRXUpdateOnNonActualEstiPlugin());
            if (nonActualEsti)
                nonActualEsti->doAfterJobUpdate(m_jobProvider, upgraded);
            // written by this program now: the next open finds the file current
            upgraded.setVersion(c_sPRXProgramVersion);
        }
        reportProgress(text, 100);
        return loaded;
    } catch (...) {
        // Covers a failure in any step above, plugins included; the same exception then goes on to
        // the caller.
        undoOnFailure();
        throw;
    }
}
