#pragma once

#include "PRXBaseUpdateModelHandler.h"
#include "PRXMutex.h"

class IPRXContextService;
class IPRXJobDataProvider;
class IPRXProgressForm;
class PRXNewJobUpdateService;

/// The handler of a job file. isSameModel is the negation of isModelHashChanged. Its load path:
/// beforLoadStateData; the copy of the old data, leaving out getIgnoreTables; afterLoadStateData
/// with the old file's data version.
class PRX_EXPORT PRXUpdateNewJobModelHandler : public PRXBaseUpdateModelHandler
{
public:
    /// The int is the update type the service was asked for; the mutex, when given, is the one the
    /// framework serialises concurrent job upgrades of one bid with (the handler only keeps it).
    PRXUpdateNewJobModelHandler(int updateType, PRXMutex *mutex, IPRXContextService *context,
                                IPRXJobDataProvider *provider, PRXNewJobUpdateService *service,
                                IPRXProgressForm *progressForm);
    ~PRXUpdateNewJobModelHandler() override;

    bool isSameModel() override;
    bool doUpdateInLoad() override;

    /// Whether the job's template changed since the file was written. The framework knows no
    /// template hashes: true, so an old file always loads into the new template.
    virtual bool isModelHashChanged();
    /// Runs before the old data are loaded into the new model; the framework's does nothing.
    virtual void beforLoadStateData();
    /// Tables the copy leaves as the template has them; none.
    virtual QStringList getIgnoreTables();
    /// Runs after the old data are loaded into the new model; the framework's does nothing.
    virtual void afterLoadStateData(int version);

    int getUpdateType() const;
    PRXMutex *getMutex() const;
    IPRXContextService *getContextService() const;
    IPRXJobDataProvider *getJobDataProvider() const;
    PRXNewJobUpdateService *getJobUpdateService() const;
    IPRXProgressForm *getProgressForm() const;
    /// The classification of the job (the service's getClassificationID); empty without a service.
    QString getClassificationID() const;

private:
    int m_updateType;
    PRXMutex *m_mutex;
    IPRXContextService *m_context;
    IPRXJobDataProvider *m_provider;
    PRXNewJobUpdateService *m_jobService;
    IPRXProgressForm *m_progressForm;
};
