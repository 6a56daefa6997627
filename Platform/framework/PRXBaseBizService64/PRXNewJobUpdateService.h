#pragma once

#include "PRXBaseUpdateService.h"
#include "PRXMutex.h"

class IPRXAfterJobUpdatePlugin;
class IPRXJobDataProvider;
class PRXBaseUpdateModelHandler;

/// The upgrade of one job file (a unit's job, an editor, a contract job). A caller sets the job id
/// and the old model, calls loadPlugins (or lets updateJob do it), then updateJob, and saves
/// getNewProjModel itself when updateJob answered true (docs/PLATFORM.md, "Upgrading old files").
class PRX_EXPORT PRXNewJobUpdateService : public PRXBaseUpdateService
{
public:
    PRXNewJobUpdateService(IPRXContextService *context, IPRXJobDataProvider *provider,
                           VNOList<IVNOServicePluginFacade *> *plugins);
    ~PRXNewJobUpdateService() override;

    /// Upgrades the old model (read from the provider's job file when none was set) into the
    /// template of getNewJobTempletModel. Runs, in this order: loadPlugins; getNewJobTempletModel
    /// (null throws PRXException -1, nothing written); createUpdateJobModelHandler(mutex) and its
    /// doUpdate; on the load path the after-job-update plug-ins, then the plug-in of
    /// createPRXUpdateOnNonActualEstiPlugin, and the new model takes the program version. True on
    /// the load path, false when the file's data model was current (the new model is then the old
    /// one). Reports progress to the popup progress form with the text (a default when empty). An
    /// exception takes back what the upgrade wrote outside the models (undoOnFailure) and passes on;
    /// no file is written here.
    bool updateJob(int updateType, PRXMutex *mutex, const QString &msg);

    /// The classification set with setClassificationID, else the provider's, else the norm
    /// database series (Option.NormDBSeriesID) of the old model.
    QString getClassificationID() override;
    /// The job's classification in the model: its Option.NormDBSeriesID, else getClassificationID.
    /// The service keeps the object; the type is the update type.
    PRXClassificationConfig *getJobClassificationConfig(KDSModel model, int updateType);
    IPRXJobDataProvider *getJobDataProvider() const;
    /// The update type of the running (or last) updateJob; 1 before.
    int getUpdateType() const;

protected:
    /// The job's new template for the update type; the framework has none (null).
    virtual KDSModel getNewJobTempletModel(KDSModel oldModel, int updateType);
    /// The plug-in that moves the current period's amounts when the estimate style changes; the
    /// framework has none (null). updateJob owns and deletes what it answers.
    virtual IPRXAfterJobUpdatePlugin *createPRXUpdateOnNonActualEstiPlugin();
    /// The handler of the job model; the framework's is a PRXUpdateNewJobModelHandler, which loads
    /// every old file into the template. updateJob owns and deletes it.
    virtual PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *mutex);
    /// The handler of the job's function data; null: the job files of this framework keep no
    /// function data of their own, so updateJob drives none.
    virtual PRXBaseUpdateModelHandler *createUpdateFuncDataHandler();

private:
    IPRXJobDataProvider *m_jobProvider;
    PRXClassificationConfig m_jobClassificationConfig;
    int m_updateType = 1;
};
