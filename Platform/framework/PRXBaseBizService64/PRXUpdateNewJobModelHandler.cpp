/*
 * Loads an old job model into the new template, with a hook on either side of the copy for data
 * that the copy alone cannot carry over. The job service supplies the old data version and the
 * classification, and may be null. The other constructor arguments are only kept for subclasses to
 * read.
 */
#include "PRXUpdateNewJobModelHandler.h"

#include "PRXNewJobUpdateService.h"

PRXUpdateNewJobModelHandler::PRXUpdateNewJobModelHandler(int updateType, PRXMutex *mutex, IPRXContextService *context,
                                                         IPRXJobDataProvider *provider, PRXNewJobUpdateService *service,
                                                         IPRXProgressForm *progressForm)
    : PRXBaseUpdateModelHandler(service)
    , m_updateType(updateType)
    , m_mutex(mutex)
    , m_context(context)
    , m_provider(provider)
    , m_jobService(service)
    , m_progressForm(progressForm)
{
}

PRXUpdateNewJobModelHandler::~PRXUpdateNewJobModelHandler() = default;

// With the default isModelHashChanged this is false, so a subclass that can compare templates
// overrides that method rather than this one.
bool PRXUpdateNewJobModelHandler::isSameModel() { return !isModelHashChanged(); }

bool PRXUpdateNewJobModelHandler::doUpdateInLoad()
{
    // The last point at which an override sees the new model before the old data are copied in.
    beforLoadStateData();
    copyModelData(getOldModel(), getNewModel(), getIgnoreTables());
    // Without a service the version passed is -1, which an override must be ready for.
    afterLoadStateData(m_jobService ? m_jobService->getOldDataVersion() : -1);
    return true;
}

bool PRXUpdateNewJobModelHandler::isModelHashChanged() { return true; }
void PRXUpdateNewJobModelHandler::beforLoadStateData() {}
QStringList PRXUpdateNewJobModelHandler::getIgnoreTables() { return QStringList(); }
void PRXUpdateNewJobModelHandler::afterLoadStateData(int) {}
int PRXUpdateNewJobModelHandler::getUpdateType() const { return m_updateType; }
PRXMutex *PRXUpdateNewJobModelHandler::getMutex() const { return m_mutex; }
IPRXContextService *PRXUpdateNewJobModelHandler::getContextService() const { return m_context; }
IPRXJobDataProvider *PRXUpdateNewJobModelHandler::getJobDataProvider() const { return m_provider; }
PRXNewJobUpdateService *PRXUpdateNewJobModelHandler::getJobUpdateService() const { return m_jobService; }
IPRXProgressForm *PRXUpdateNewJobModelHandler::getProgressForm() const { return m_progressForm; }

QString PRXUpdateNewJobModelHandler::getClassificationID() const
{
    return m_jobService ? m_jobService->getClassificationID() : QString();
}
