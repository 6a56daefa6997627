#pragma once

#include "ITKWHTJobProjectService.h"
#include "PRXBaseJobProjectService.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

/// The project service of a contract job. It attaches no event sinks: the quantity, percentage and
/// resource sinks belong to the measurement jobs. What it adds to the framework's job is the target
/// of an apply, the quantity cache and action-log flags of the apply, its own plug-in object and a
/// command log on a file name of its own.
class TKW_EXPORT TKWHTJobProJectService : public PRXBaseJobProjectService, public virtual ITKWHTJobProjectService
{
    Q_OBJECT

public:
    TKWHTJobProJectService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXProjectService *owner,
                           IVNOBizServiveRegionPluginFacade *regionFacade, KDSRecord jobNode);
    /// Deletes neither the target nor the progress form.
    ~TKWHTJobProJectService() override;

    /// Applies this contract job to the target (its measurement job): records of the same id are the
    /// same item. On success the contract job is saved, the target only marked changed and the run
    /// logged. Refuses with PRXException, changing nothing, without a target, a target model or the
    /// contract's CostIndex row 1; a failure inside the passes leaves both jobs as they were. The
    /// target's job-service mode and the progress form are restored on every way out.
    void applyHTsyncJS() override;
    /// Keeps the form in the framework base; the form is not owned.
    void setProgressForm(IPRXProgressForm *progressForm) override;

    /// c_nTKWProjType, as for every project service of the product.
    int getProjectType() override;
    /// Does nothing: the contract job's log is never cleared from outside.
    void clearMultiCommandLog() override;

    /// Makes a TKWJobHTProjectServicePlugin on the region plug-ins; the base owns it.
    IPRXJobProjectServicePlugin *initServicePlugin() override;

    ITKWJobHTProjectServicePlugin *getHTPlugin() override;
    void setTarget(IPRXJobProjectService *target) override;
    IPRXJobProjectService *getTarget() override;

protected:
    /// While the job has no command log, a TKWHTMultiCommandLog becomes its log whatever the name;
    /// once it has one, the framework's hook runs with the name.
    void createMultiCommandLog(const QString &fileName) override;

private:
    IPRXJobProjectService *m_target = nullptr;
    // the quantity cache of an apply: filled from this job's model when it starts, emptied at its end
    QMap<int, QString> m_normItemQuantityExprs;
    QMap<int, QString> m_billQuantityExprs;
    QMap<int, double> m_billTitleQuantities;
    QMap<int, QString> m_normItemQuantityDetails;
    ITKWJobHTProjectServicePlugin *m_htPlugin = nullptr;
    // written by the passes of an apply and never cleared: each apply overwrites the keys it writes
    QJsonObject m_actionLogFlags;
};
