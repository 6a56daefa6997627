#pragma once

#include "IPRXJobProjectService.h"
#include "KDSRecord.h"
#include "PRXBaseProjectService.h"

#include <QStringList>
#include <QVector>

#include <memory>

class IPRXProgressForm;
class PRXJobContextProxy;
class PRXJobInfo;
class PRXQuantityExprAfterFieldUpdate;

/// The working object of an opened job. Opening (openProjModel, run by the job service's open)
/// takes the provider and the model, asks for the command log, then calls the event hooks in this
/// order: initResTrigger, initOberseverFields, attachTriggers, resourceAttachEvents, and last runs
/// the after-open-model plug-ins of the service plug-in. Closing (closeProjModel, run by the job
/// service's close and before an open job service is deleted) calls resourceDetachEvents, then
/// detachTriggers.
///
/// The framework's attachTriggers attaches its quantity-expression trigger
/// (PRXQuantityExprAfterFieldUpdate) to `QuantityExpr` of the sub-item and measure bills and of
/// their norm items, each attachment with its description constant
/// (FBFXBQItem_QuantityExpr_TriggerDescription and the three others), so that a product can switch
/// single ones off by description; detachTriggers, or the destructor when the job was never
/// closed, detaches it.
class PRX_EXPORT PRXBaseJobProjectService : public PRXBaseProjectService, public virtual IPRXJobProjectService
{
    Q_OBJECT

public:
    PRXBaseJobProjectService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXProjectService *owner,
                             IVNOBizServiveRegionPluginFacade *regionFacade, KDSRecord jobNode);
    ~PRXBaseJobProjectService() override;

    /// Makes a PRXJobProjectServicePlugin on the region plug-ins and keeps it.
    IPRXJobProjectServicePlugin *initServicePlugin() override;
    /// The framework's own resource events: none; the call is recorded.
    void resourceAttachEvents() override;
    void resourceDetachEvents() override;

    IPRXJobProjectServicePlugin *getServicePlugin() override;
    void setPRXServicePluginFunction(IPRXServicePluginFunction *function) override;
    KDSRecord getBidNodeRecord() override;
    IPRXJobDataProvider *getJobProvider() override;
    int getID() override;
    void setID(int id) override;
    int getJobServiceMode() override;
    void setJobServiceMode(int mode) override;
    bool getIsCurUsed() override;
    void setIsCurUsed(bool isUsed) override;
    void beginPauseSyncToBid(int type) override;
    /// Closes the innermost pause; nothing when none is open.
    void endPauseSyncToBid() override;
    bool isPauseSyncToBid() override;
    int getJobServiceType() override;
    void setJobServiceType(int type) override;
    /// Made on first request: a PRXJobOption given the region plug-ins.
    IPRXJobOption *getJobOption() override;
    /// Made on first request: a PRXJobInfo on this service.
    IPRXJobInfo *getJobInfo() override;
    /// Made on first request: a PRXJobContextProxy on this service.
    IPRXJobContextProxy *getJobContextProxy() override;
    /// The bid project service the job was linked to, else the owner when it is a bid project service.
    IPRXBidProjectService *getBidProjectService() override;
    IPRXProjectService *getOwner() override;
    bool getDataChanged() override;
    void setDataChanged(bool isChanged) override;
    /// Writes the model to the provider's job file, else to the job's file, and clears the
    /// data-changed flag. Throws PRXException when the job has no model or no file.
    bool save(bool isBackup, bool isShowProgress) override;

    /// Applies a contract job's edits to its measurement job; the framework has none to apply.
    virtual void applyHTsyncJS();
    /// Keeps the form for operations that report progress; the form is not owned.
    virtual void setProgressForm(IPRXProgressForm *progressForm);
    IPRXProgressForm *getProgressForm() const;

    void openProjModel(IPRXJobDataProvider *provider, KDSModel model, const QString &fileName);
    void closeProjModel();
    bool isOpen() const;
    void setBidNodeRecord(KDSRecord bidNode);
    /// Links the job to a bid project service (a contract job opened from a bid has no owner).
    void setBidProjectService(IPRXBidProjectService *bidProjectService);
    /// Moves the job to another file; its provider follows. Nothing is written.
    void setJobFileName(const QString &fileName);
    /// Changes the job's caption and runs the after-change-project-caption plug-ins in order.
    void setProjectCaption(const QString &caption);
    QString getProjectCaption() const;
    /// The type of the innermost open pause; pstNone when none is open.
    int getPauseSyncType() const;
    QStringList getObserverFields() const;
    IPRXServicePluginFunction *getPRXServicePluginFunction() const;

protected:
    /// The event hooks, called while the job opens and closes (order above). The framework's own
    /// bodies record their calls in the platform trace.
    virtual void initResTrigger();
    virtual void initOberseverFields();
    virtual void attachTriggers();
    virtual void detachTriggers();
    /// Makes the plug-in the service's plug-in; the service deletes it.
    void setServicePlugin(IPRXJobProjectServicePlugin *plugin);

    /// The observed Resource fields: emptied by every open before initOberseverFields fills it, kept
    /// after a close so that the close detaches what the open attached.
    QStringList m_observerFields;

private:
    void detachQuantityExprTrigger();

    IPRXProjectService *m_owner;
    KDSRecord m_bidNode;
    IPRXBidProjectService *m_bidProjectService = nullptr;
    std::unique_ptr<IPRXJobDataProvider> m_provider;
    std::unique_ptr<IPRXJobProjectServicePlugin> m_servicePlugin;
    std::unique_ptr<IPRXJobOption> m_jobOption;
    std::unique_ptr<PRXJobInfo> m_jobInfo;
    std::unique_ptr<PRXJobContextProxy> m_jobContextProxy;
    std::unique_ptr<PRXQuantityExprAfterFieldUpdate> m_quantityExprTrigger;
    IPRXServicePluginFunction *m_servicePluginFunction = nullptr;
    IPRXProgressForm *m_progressForm = nullptr;
    int m_id = -1;
    int m_jobServiceMode = 0;
    bool m_isCurUsed = false;
    int m_jobServiceType = 0;
    QVector<int> m_pauseSyncTypes;
    bool m_dataChanged = false;
    bool m_isOpen = false;
    QString m_caption;
};
