#pragma once

#include "ITKWBidResourceService.h"
#include "KDSTable.h"
#include "PRXBidResourceService.h"
#include "TKWService_export.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

class IVNOBizServiveRegionPluginFacade;

/// The bid's resource summary edited in a temp model, then applied to the bid and to every unit
/// project that holds an edited resource: each job is opened when it is not open, written in one
/// update bracket, and left as it was found (its in-use flag, its mode, the pause of its sync to the
/// bid); a job the apply opened is saved and closed again, one that was open keeps its edits for the
/// project's save. Every caller thread: the caller's.
class TKW_EXPORT TKWBidResourceService : public PRXBidResourceService, public ITKWBidResourceService
{
public:
    /// Loads the temp model from its template and fills it with the bid's dictionaries, nodes, periods
    /// and options (no resources yet).
    explicit TKWBidResourceService(IPRXBidService *bidService);
    ~TKWBidResourceService() override;

    /// Makes, keeps and registers the service's plug-in on the first call; later calls do nothing.
    void initBidResServicePlugin(IVNOBizServiveRegionPluginFacade *facade);

    KDSModel getTempModel() override;
    /// Without a progress form the apply reports nothing.
    void syncModifyToJobs() override;
    void setProgress(IPRXProgressForm *progress) override;
    bool isModified() override;
    void updateTempModel() override;
    TKWBidResouceServicePlugin *getBidResServicePlugin() override;

    /// The edits of one job resource: its id in the job and the new texts by field name.
    struct ResourceChange
    {
        int resID = -1;
        QHash<QString, QString> fields;
    };
    using JobChanges = QHash<int, QList<ResourceChange>>;

private:
    void initTempModel();
    KDSTable resourceSource() const;
    void collectJobChanges(const KDSRecord &resource, JobChanges &changes) const;
    QList<int> jobOrder() const;
    void applyToJob(int bidNodeID, int currentPeriod, const QList<ResourceChange> &changes);
    void applyResourceChanges(const KDSModel &jobModel, const QList<ResourceChange> &changes) const;
    void reportProgress(int percent);

    KDSModel m_tempModel;
    KDSTable m_tempResources;
    IPRXProgressForm *m_progress = nullptr;
    QStringList m_copyBackFields;
    std::unique_ptr<TKWBidResouceServicePlugin> m_plugin;
};
