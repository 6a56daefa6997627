#pragma once

#include "IPRXService.h"
#include "KDSModel.h"

#include <QString>

class IPRXJobContextProxy;
class IPRXJobDataProvider;
class IPRXJobInfo;
class IPRXJobProjectService;
class IPRXJobServiceContainer;

/// The service through which a job (a unit project) is opened.
class PRX_EXPORT IPRXJobService : public virtual IPRXService
{
public:
    /// Made on first request and kept; released with the job service.
    virtual IPRXJobProjectService *getJobProjectService() = 0;
    /// Made on first request and kept; released with the job service.
    virtual IPRXJobServiceContainer *getJobServiceContainer() = 0;
    /// Opens the job: the model is the one given, or, when that is null, the file (the provider's job
    /// file when the file is empty). The job service takes the provider over. The framework does not
    /// act on the two flags.
    virtual bool open(IPRXJobDataProvider *provider, KDSModel model, const QString &fileName, const QString &password,
                      bool isReadOnly, bool isShowProgress) = 0;
    /// Detaches the job's event hooks; nothing when the job is not open.
    virtual void close() = 0;
    virtual IPRXJobInfo *getJobInfo() = 0;
    virtual IPRXJobContextProxy *getJobContextProxy() = 0;
};
