#pragma once

#include "IPRXJobProjectReader.h"
#include "VNOList.h"

#include <memory>

class IPRXContextService;
class IVNOServicePluginFacade;

/// The framework's job project reader. read runs, in order: createJobDataProvider (unless a provider
/// is given), the model (the one given, else the provider's job file; a missing file ends the read
/// with false), doOnOpenProjectFilePlugin, then, when the model is older than c_sPRXProgramVersion
/// and isNeedUpdateSingleJob answers true, updateSingleJob, which stores the new model; otherwise
/// the model read is the job model. Last the password argument receives the provider's password.
class PRX_EXPORT PRXBaseJobProjectReader : public virtual IPRXJobProjectReader
{
public:
    PRXBaseJobProjectReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXBaseJobProjectReader() override;
    PRXBaseJobProjectReader(const PRXBaseJobProjectReader &) = delete;
    PRXBaseJobProjectReader &operator=(const PRXBaseJobProjectReader &) = delete;

    void setOnQueryPassword(IPRXQueryPasswordPlugin *plugin) override;
    void setUpdateProgressForm(IPRXProgressForm *progressForm) override;
    bool read(const QString &fileName, QString &password, bool isReadOnly, bool isRecover, bool isCheckVersion,
              bool isShowProgress, KDSModel model, IPRXJobDataProvider *provider, bool isBackup, bool isNewJob,
              bool isCopy) override;
    KDSModel getJobModel() override;
    IPRXJobDataProvider *getJobDataProvider() override;
    /// Recorded in the platform trace.
    void doOnOpenProjectFilePlugin(const QString &fileName) override;
    /// The framework upgrades jobs together with their bid: false.
    bool isNeedUpdateSingleJob() override;

    IPRXProgressForm *getUpdateProgressForm() const;
    IPRXQueryPasswordPlugin *getOnQueryPassword() const;
    IPRXContextService *getContextService() const;
    VNOList<IVNOServicePluginFacade *> *getServicePluginList() const;

protected:
    /// A PRXJobDataProvider on the file given the password; the reader owns it until it hands it out.
    virtual IPRXJobDataProvider *createJobDataProvider(const QString &fileName, bool isReadOnly,
                                                       const QString &password, int jobID);
    /// Upgrades an old job model and stores the new one with setJobModel. The framework has no single
    /// job upgrade: it records the call and keeps the old model.
    virtual void updateSingleJob(IPRXJobDataProvider *provider, KDSModel oldModel);
    void setJobModel(KDSModel model);

private:
    IPRXContextService *m_context;
    VNOList<IVNOServicePluginFacade *> *m_plugins;
    IPRXQueryPasswordPlugin *m_queryPassword = nullptr;
    IPRXProgressForm *m_updateProgressForm = nullptr;
    std::unique_ptr<IPRXJobDataProvider> m_ownProvider;
    IPRXJobDataProvider *m_provider = nullptr;
    KDSModel m_jobModel;
};
