#pragma once

#include "KDSModel.h"
#include "prx_export.h"

#include <QStringList>

#include <functional>
#include <vector>

class PRXBaseUpdateService;

/// Drives the upgrade of one model: made by an update service, driven once through doUpdate and
/// deleted by whoever made it. It holds the old and the new model (taken from its service when it is
/// made; settable) and the result flag.
///
/// doUpdate is fixed: the result flag := false; beforeUpdate; when isSameModel: doSameModelUpdate,
/// doCommonUpdate; otherwise beforeUpdateInLoad, result := doUpdateInLoad, afterUpdateInLoad,
/// doCommonUpdate; the flag is the answer. An exception out of any step first takes back what the
/// handler wrote outside its models (addUndoOnFailure), then passes on.
class PRX_EXPORT PRXBaseUpdateModelHandler
{
public:
    explicit PRXBaseUpdateModelHandler(PRXBaseUpdateService *service);
    virtual ~PRXBaseUpdateModelHandler();
    PRXBaseUpdateModelHandler(const PRXBaseUpdateModelHandler &) = delete;
    PRXBaseUpdateModelHandler &operator=(const PRXBaseUpdateModelHandler &) = delete;

    /// True when the old data were loaded into the new model (the load path).
    virtual bool doUpdate();
    /// Runs the service's before-update plug-ins.
    virtual void beforeUpdate();
    /// Whether the file's data model is current. The framework knows no template hashes: false.
    virtual bool isSameModel();
    /// The old model is the upgraded one: it becomes the new model, of the handler and its service.
    virtual void doSameModelUpdate();
    /// Copies the old data into the new model (copyModelData, nothing ignored); true.
    virtual bool doUpdateInLoad();
    /// Runs the service's before-update-in-load plug-ins.
    virtual void beforeUpdateInLoad();
    /// Runs the service's after-update plug-ins, then its after-update-func-data-in-load plug-ins.
    virtual void afterUpdateInLoad();
    /// Common to both paths; the framework's does nothing.
    virtual void doCommonUpdate();
    virtual KDSModel getOldModel();
    virtual KDSModel getNewModel();

    void setOldModel(KDSModel model);
    void setNewModel(KDSModel model);
    PRXBaseUpdateService *getUpdateService() const;
    /// The result flag of the last doUpdate.
    bool getResult() const;

    /// Remembers how to take back a write outside the models (a template hash). A failing doUpdate
    /// runs what was remembered, newest first; a succeeding one hands it to the service, which runs
    /// it when the upgrade fails later, before its files are saved.
    void addUndoOnFailure(std::function<void()> undo);

    /// Copies the data of the old model into the new one, table by table (by full name, ignoring
    /// case) and field by field (by name): the rows of a table the old model has replace the
    /// template's, with their ids, expressions, null states and nested rows; a one-record property
    /// table keeps its template record's values for the fields the old one lacks. Tables only the
    /// new model has, and tables named in ignoreTables (full or bare name, ignoring case), keep what
    /// the template holds. Runs with the new model's events and commands paused and its load state
    /// on, so no sink fires and no undo step is left.
    static void copyModelData(KDSModel oldModel, KDSModel newModel, const QStringList &ignoreTables);

protected:
    void runUndoOnFailure();

private:
    PRXBaseUpdateService *m_service;
    KDSModel m_oldModel;
    KDSModel m_newModel;
    bool m_result = false;
    std::vector<std::function<void()>> m_undoOnFailure;
};
