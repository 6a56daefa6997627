#pragma once

#include "ITKWHTJobProjectReader.h"
#include "PRXBaseJobProjectReader.h"

#include <memory>

class PRXNewJobUpdateService;

/// The reader of a contract job file. The framework base does the reading; this class makes a
/// TKWJobDataProvider for the file and upgrades an old file itself (updateSingleJob): the file is
/// written with the upgraded model, and a failed upgrade leaves it as it was and reaches the caller
/// as PRXException c_nHTJobUpdateFailedCode ("工程文件数据升级失败!\r\n" and the reason), except
/// that c_nHTJobUpdatePassedOnCode and the engine's own exceptions pass unchanged.
class TKW_EXPORT TKWHTJobProjectReader : public PRXBaseJobProjectReader, public virtual ITKWHTJobProjectReader
{
public:
    TKWHTJobProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins);
    ~TKWHTJobProjectReader() override;

    /// True: an old contract job file is upgraded on its own.
    bool isNeedUpdateSingleJob() override;
    void setHTJobID(int id) override;
    int getHTJobID() const;

protected:
    /// A TKWJobDataProvider on the file, the read-only flag and the job id, given the password; the
    /// base owns it from then on. The password goes nowhere else (it is never logged).
    IPRXJobDataProvider *createJobDataProvider(const QString &fileName, bool isReadOnly, const QString &password,
                                               int jobID) override;
    /// Upgrades the old model through the job update service, writes the new model to the provider's
    /// job file and keeps it as the job model. A null or empty new model is never written: it fails
    /// as an upgrade does. On every failure the file and the reader's job model stay as they were.
    void updateSingleJob(IPRXJobDataProvider *provider, KDSModel oldModel) override;
    /// The job update service of the upgrade, on the reader's context service and plug-in list and
    /// the provider: the product's TKWJobHTUpdateService (made through the maker the upgrade sets
    /// while the library loads), else the framework's own, which has no template to upgrade into.
    virtual std::unique_ptr<PRXNewJobUpdateService> createUpdateService(IPRXJobDataProvider *provider);

private:
    void runUpdate(IPRXJobDataProvider *provider, KDSModel oldModel);

    int m_jobID = -1;
};
