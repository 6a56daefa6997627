#pragma once

#include "KDSModel.h"
#include "prx_export.h"

#include <QString>

class IPRXJobDataProvider;
class IPRXProgressForm;
class IPRXQueryPasswordPlugin;

/// Reads the file of one job project and upgrades it when it is older than the program and the
/// reader upgrades single jobs.
class PRX_EXPORT IPRXJobProjectReader
{
public:
    virtual ~IPRXJobProjectReader() = default;
    virtual void setOnQueryPassword(IPRXQueryPasswordPlugin *plugin) = 0;
    virtual void setUpdateProgressForm(IPRXProgressForm *progressForm) = 0;
    /// Reads the job file. The model, when not null, is taken instead of the file's content; the
    /// provider, when not null, is used (and not owned) instead of a new one. The password argument
    /// receives the password the job was read with. The framework does not act on the other flags.
    virtual bool read(const QString &fileName, QString &password, bool isReadOnly, bool isRecover, bool isCheckVersion,
                      bool isShowProgress, KDSModel model, IPRXJobDataProvider *provider, bool isBackup,
                      bool isNewJob, bool isCopy) = 0;
    /// The job model of the last read; null before.
    virtual KDSModel getJobModel() = 0;
    /// The provider of the last read. A provider the reader made stays the reader's until this hands it
    /// out: from then on it belongs to the caller (normally the job service it is opened with).
    virtual IPRXJobDataProvider *getJobDataProvider() = 0;
    /// Runs while the file is being opened, before a possible upgrade.
    virtual void doOnOpenProjectFilePlugin(const QString &fileName) = 0;
    /// Whether an old job file read by this reader is upgraded on its own.
    virtual bool isNeedUpdateSingleJob() = 0;
};
