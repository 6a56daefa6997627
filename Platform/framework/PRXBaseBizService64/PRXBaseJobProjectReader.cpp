/*
 * Reads a job project into a model and remembers the provider it came from. A caller runs read
 * first and then fetches the results with getJobModel and getJobDataProvider. The provider is kept
 * in m_provider, while m_ownProvider additionally holds it for as long as the reader has to delete
 * it.
 */
#include "PRXBaseJobProjectReader.h"

#include "PRXJobDataProvider.h"
#include "PRXProgramVersion.h"
#include "PlatformTrace.h"
#include "VNOFileUtils.h"

PRXBaseJobProjectReader::PRXBaseJobProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins)
    : m_context(context)
    , m_plugins(plugins)
{
}

PRXBaseJobProjectReader::~PRXBaseJobProjectReader() = default;

void PRXBaseJobProjectReader::setOnQueryPassword(IPRXQueryPasswordPlugin *plugin) { m_queryPassword = plugin; }
void PRXBaseJobProjectReader::setUpdateProgressForm(IPRXProgressForm *progressForm) { m_updateProgressForm = progressForm; }
KDSModel PRXBaseJobProjectReader::getJobModel() { return m_jobModel; }
void PRXBaseJobProjectReader::setJobModel(KDSModel model) { m_jobModel = model; }
bool PRXBaseJobProjectReader::isNeedUpdateSingleJob() { return false; }
IPRXProgressForm *PRXBaseJobProjectReader::getUpdateProgressForm() const { return m_updateProgressForm; }
IPRXQueryPasswordPlugin *PRXBaseJobProjectReader::getOnQueryPassword() const { return m_queryPassword; }
IPRXContextService *PRXBaseJobProjectReader::getContextService() const { return m_context; }
VNOList<IVNOServicePluginFacade *> *PRXBaseJobProjectReader::getServicePluginList() const { return m_plugins; }

IPRXJobDataProvider *PRXBaseJobProjectReader::getJobDataProvider()
{
    // The pointers differ when the last read used the caller's provider; one left over from an
    // earlier read then stays owned here. After a release, further calls return the same pointer
    // without giving up anything.
    if (m_ownProvider.get() == m_provider)
        m_ownProvider.release(); // handed out: from now on the caller's
    return m_provider;
}

void PRXBaseJobProjectReader::doOnOpenProjectFilePlugin(const QString &fileName)
{
    PlatformTrace::record(QStringLiteral("PRXBaseJobProjectReader::doOnOpenProjectFilePlugin(%1)").arg(fileName));
}

IPRXJobDataProvider *PRXBaseJobProjectReader::createJobDataProvider(const QString &fileName, bool isReadOnly,
                                                                    const QString &password, int jobID)
{
    auto provider = std::make_unique<PRXJobDataProvider>(fileName, isReadOnly, jobID);
    provider->setPassWord(password);
    return provider.release();
}

void PRXBaseJobProjectReader::updateSingleJob(IPRXJobDataProvider *, KDSModel oldModel)
{
    PlatformTrace::record(QStringLiteral("PRXBaseJobProjectReader::updateSingleJob()"));
    setJobModel(oldModel);
}

bool PRXBaseJobProjectReader::read(const QString &fileName, QString &password, bool isReadOnly, bool, bool, bool,
                                   KDSModel model, IPRXJobDataProvider *provider, bool, bool, bool)
{
    // Cleared first, so a read that ends with false does not leave the model of the previous file
    // behind.
    m_jobModel = KDSModel();
    if (provider) {
        m_provider = provider;
    } else {
        // Replacing the pointer deletes a provider from an earlier read that was not fetched.
        m_ownProvider.reset(createJobDataProvider(normalizePath(fileName), isReadOnly, password, -1));
        m_provider = m_ownProvider.get();
    }
    // A model passed in is used as it is, without checking that the job file exists.
    if (model.isNull()) {
        if (!fileExists(m_provider->getJobKDSFile()))
            return false;
        model = m_provider->loadModel();
    }
    doOnOpenProjectFilePlugin(fileName);
    // The version is tested first, so isNeedUpdateSingleJob is asked only for older models. With
    // the false it answers here, an older model is stored unchanged.
    if (prxIsOlderVersion(model.version(), c_sPRXProgramVersion) && isNeedUpdateSingleJob())
        updateSingleJob(m_provider, model);
    else
        setJobModel(model);
    // Written only on success; after a false result the caller's password is unchanged.
    password = m_provider->getPassWord();
    return true;
}
