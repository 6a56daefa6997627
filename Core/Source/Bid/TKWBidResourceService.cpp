/*
 * Lets the bid's resources be edited in a separate temp model and then carries the edits into the
 * bid and its jobs. updateTempModel refills that model and records the starting edit text of each
 * resource; isModified compares the present text with the recorded one; syncModifyToJobs turns the
 * differences into changes per job and writes them job by job. All three share m_tempResources,
 * which updateTempModel sets: until it has run, isModified returns false and syncModifyToJobs
 * finds no resource edits. JobVisit wraps the opening, flagging and closing of a job, so that a
 * failed write also leads to the restore.
 */
#include "TKWBidResourceService.h"

#include "IPRXBidInfo.h"
#include "IPRXBidProjectService.h"
#include "IPRXContextService.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "IPRXMultiCommandLog.h"
#include "IPRXProgressForm.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSRecordList.h"
#include "KDSTableSchema.h"
#include "NEBBidSyncUtils.h"
#include "PRXBidCostService.h"
#include "PRXBidSyncHelper.h"
#include "PRXDebugLogUtils.h"
#include "PRXEnums.h"
#include "PRXException.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "PRXStrKeyStrValue.h"
#include "TKWBidResouceServicePlugin.h"
#include "TKWPeriodUtils.h"
#include "VNOException.h"
#include "VNOFileUtils.h"

#include <algorithm>

namespace {

const QString c_sSynFields = QStringLiteral("JL_SynFields");
const QString c_sSynOriginalFields = QStringLiteral("JL_SynOriginalFields");
const QString c_sMainFields = QStringLiteral("mainFields");
// Looked up by name in the resource record, so the spelling has to match the field in the model.
const QString c_sSameDetillRes = QStringLiteral("sameDetillRes");
const QString c_sBidNodeID = QStringLiteral("BidNodeID");
const QString c_sResID = QStringLiteral("ResID");
const QString c_sRowID = QStringLiteral("RowID");
const QString c_sBalancePeriod = QStringLiteral("BalancePeriod");
const QString c_sCurPeriodID = QStringLiteral("JL_CurPeriodID");
const QString c_sApplyText = QStringLiteral("应用修改");
const QString c_sTempModelFile = QStringLiteral("Bid/BidResourceTempModel.KDS");

// Fields a job keeps its own value of when the edit leaves them empty.
const QStringList c_keepWhenEmpty{QStringLiteral("JL_RiskScopeHigh"), QStringLiteral("JL_RiskScopeLow"), QStringLiteral("JC_CostSet")};
// Fields that are not passed on while the resource holds no value of its own.
const QStringList c_onlyWithValue{QStringLiteral("JL_RiskScopeHigh"), QStringLiteral("JL_RiskScopeLow"),
                                  QStringLiteral("JC_CostSet"), QStringLiteral("JL_F0"), QStringLiteral("JL_F1")};

KDSTable businessTable(const KDSModel &model, const QString &name)
{
    return model.isNull() ? KDSTable() : model.findTable(dbnBusinessDB, name);
}

KDSRecord firstRecord(const KDSTable &table)
{
    // Missing and empty tables both give a null record, so callers need a single test before they
    // use an option record.
    return table.isNull() || table.recordCount() == 0 ? KDSRecord() : table.record(0);
}

void removeField(QHash<QString, QString> &fields, const QString &name)
{
    // The hash compares keys by case while field names here do not, so the scan goes on after a
    // match: both "JL_F0" and "jl_f0" are removed. erase returns the next iterator because the
    // erased one is no longer valid.
    for (auto it = fields.begin(); it != fields.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = fields.erase(it);
        else
            ++it;
    }
}

bool isOneOf(const QString &name, const QStringList &names)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Position by position, from the last: the balance setting of each period both tables have.
void copyBalancePeriods(const KDSTable &from, const KDSTable &to)
{
    if (from.isNull() || to.isNull() || from.schema().indexOf(c_sBalancePeriod) < 0 || to.schema().indexOf(c_sBalancePeriod) < 0)
        return;
    for (int i = to.recordCount() - 1; i >= 0; --i) {
        // Target rows past the end of the source keep their setting: with five target rows and
        // three source rows, indexes 4 and 3 are passed over and 2, 1 and 0 are copied.
        if (i < from.recordCount()) {
            KDSRecord target = to.record(i);
            target.field(c_sBalancePeriod).assign(from.record(i).field(c_sBalancePeriod));
        }
    }
}

QString regionText(IPRXBidProjectService *projectService, bool second)
{
    IPRXContextService *context = projectService ? projectService->getContextService() : nullptr;
    if (!context)
        return QString();
    return second ? context->getRegionSecondText() : context->getRegionName();
}

// A job's state while the apply writes into it, put back whatever happens: the pause of its sync to
// the bid ended, its in-use flag and mode restored, and, when the apply opened it, closed again.
class JobVisit
{
public:
    JobVisit(IPRXBidProjectService *projectService, int bidNodeID)
        : m_projectService(projectService)
        , m_bidNodeID(bidNodeID)
    {
        // A job that is already open is used as it is; m_openedHere marks one opened by this
        // visit, and restore closes no other.
        m_job = projectService->findJobService(bidNodeID);
        if (!m_job) {
            m_job = projectService->openJob(bidNodeID);
            m_openedHere = m_job != nullptr;
        }
        // The destructor does not run after a throw from the constructor. Nothing is lost by that,
        // as there is no job whose state could have been changed.
        if (!m_job)
            throw PRXException(QStringLiteral("The unit project of bid node %1 cannot be opened; the bid's resource edits "
                                              "were not applied to it").arg(bidNodeID), -1);
        m_jobProject = m_job->getJobProjectService();
    }
    ~JobVisit()
    {
        // An exception leaving a destructor ends the program, so a VNOException from the restore
        // is logged instead of passed on. After a restore that ran to its end this call finds
        // nothing left to do.
        try {
            restore(false);
        } catch (const VNOException &e) {
            PRXDebugLogUtils::getInstance()->writeLog(e.getMessage(), __FILE__, QStringLiteral("TKWBidResourceService::syncModifyToJobs"),
                                                      __LINE__);
        }
    }
    // A copy would restore and close the same job a second time.
    JobVisit(const JobVisit &) = delete;
    JobVisit &operator=(const JobVisit &) = delete;

    IPRXJobService *job() const { return m_job; }
    IPRXJobProjectService *jobProject() const { return m_jobProject; }

    void begin(int currentPeriod)
    {
        // Each old value is read before it is overwritten and gets its own mark, so restore undoes
        // just the steps that were reached. If setting the period date throws, the in-use flag is
        // put back while the mode and the sync pause are left alone.
        m_wasUsed = m_jobProject->getIsCurUsed();
        m_usedSaved = true;
        m_jobProject->setIsCurUsed(true);
        TKWPeriodUtils::setJobCurrentPeriodDate(m_job, currentPeriod);
        m_mode = m_jobProject->getJobServiceMode();
        m_modeSaved = true;
        m_jobProject->setJobServiceMode(jsmBidResourceEdit);
        m_jobProject->beginPauseSyncToBid(pstResource);
        // Set after the call has returned, so that a pause that failed to begin is not ended.
        m_paused = true;
    }

    /// After a successful write: a job the apply opened is saved before it closes, so that nothing
    /// written is lost; one that was open keeps its edits, marked for the project's save.
    void restore(bool succeeded)
    {
        // Each mark is cleared before its step runs, so no step is repeated. If ending the pause
        // throws during restore(true), the destructor's restore(false) goes on with the in-use
        // flag and the mode.
        if (m_paused) {
            m_paused = false;
            m_jobProject->endPauseSyncToBid();
        }
        if (m_usedSaved) {
            m_usedSaved = false;
            m_jobProject->setIsCurUsed(m_wasUsed);
        }
        if (m_modeSaved) {
            m_modeSaved = false;
            m_jobProject->setJobServiceMode(m_mode);
        }
        if (!m_openedHere)
            return;
        // A job opened here stays open after a success when it already counted as in use or is in
        // the foreground; it is then marked as changed instead of saved. After a failure it is
        // closed in either case, without a save.
        const bool close = !m_wasUsed && m_jobProject->getJobServiceType() != jstForeground;
        if (succeeded && close)
            m_jobProject->save(false, false);
        else if (succeeded)
            m_jobProject->setDataChanged(true);
        // Cleared after the save and before the close: if the save throws, the destructor still
        // closes the job, while a close that throws is not tried again.
        m_openedHere = false;
        if (close || !succeeded)
            m_projectService->forceCloseJob(m_bidNodeID);
    }

    void markChanged() { m_jobProject->setDataChanged(true); }

private:
    // Borrowed, like the job pointers below: the visit closes a job through this service and
    // deletes nothing itself.
    IPRXBidProjectService *m_projectService;
    int m_bidNodeID;
    IPRXJobService *m_job = nullptr;
    IPRXJobProjectService *m_jobProject = nullptr;
    bool m_openedHere = false;
    bool m_usedSaved = false;
    // Holds the job's own value once m_usedSaved has been set. Until then it is false, so a job
    // that was opened but never begun can be closed.
    bool m_wasUsed = false;
    bool m_modeSaved = false;
    // Holds the job's own mode while m_modeSaved is set.
    int m_mode = 0;
    bool m_paused = false;
};

} // namespace

TKWBidResourceService::TKWBidResourceService(IPRXBidService *bidService)
    : PRXBidResourceService(bidService)
    , m_copyBackFields{pfnRemark}
{
    // This loads the model that the next call takes, so the two cannot change places.
    initTempModel();
    attachSynFieldsSinks(m_tempModel);
}

TKWBidResourceService::~TKWBidResourceService()
{
    // Unregistered while the object still exists: m_plugin deletes it only after this body has
    // ended. Without a call of initBidResServicePlugin there is nothing to unregister.
    if (m_plugin)
        m_plugin->unRegisterRegionPlugin();
}

void TKWBidResourceService::initBidResServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
{
    if (m_plugin)
        return;
    m_plugin = std::make_unique<TKWBidResouceServicePlugin>(facade);
    m_plugin->doRegisterRegionPlugin();
}

KDSModel TKWBidResourceService::getTempModel() { return m_tempModel; }
void TKWBidResourceService::setProgress(IPRXProgressForm *progress) { m_progress = progress; }
TKWBidResouceServicePlugin *TKWBidResourceService::getBidResServicePlugin() { return m_plugin.get(); }

void TKWBidResourceService::initTempModel()
{
    IPRXBidProjectService *projectService = getBidProjectService();
    QString path = PRXBidCostService::joinPath(
        PRXInstallPathUtils::getYFMRegionKDSPath(regionText(projectService, false), regionText(projectService, true)), c_sTempModelFile);
    // The region's own template comes first; the core folder's template serves regions that have
    // none.
    if (!fileExists(path))
        path = PRXBidCostService::joinPath(PRXInstallPathUtils::getYFMCoreKDSPath(), c_sTempModelFile);
    m_tempModel = PRXShareKDSUtils::loadKDSModel(path, false, false, false, false);
    // The fill runs in mode 1 and both ways out switch to mode 2, the failing one before it
    // rethrows, so the model never stays in the mode of the fill.
    m_tempModel.setMode(1);
    try {
        const KDSModel bid = getBidModel();
        for (const QString &name : {ptnBidNode, ptnCostTypeDict, ptnSupplyTypeDict, ptnJC_CostSetType, ptnJL_Period,
                                    ptnJL_BalanceStyleDict, ptnSWC, ptnPrecisionOption}) {
            KDSTable temp = businessTable(m_tempModel, name);
            const KDSTable source = businessTable(bid, name);
            if (temp.isNull() || source.isNull())
                continue;
            // In a table of kind 1 the existing first record takes over the values of the bid's
            // first record and the row count stays as it is. Other tables are emptied and filled
            // again.
            if (temp.kind() == 1) {
                KDSRecord target = firstRecord(temp);
                if (!target.isNull() && source.recordCount() > 0)
                    target.assign(source.record(0));
                continue;
            }
            temp.clear();
            temp.appendFrom(source);
        }
        KDSRecord option = firstRecord(businessTable(m_tempModel, ptnJL_Option));
        const KDSRecord bidOption = firstRecord(businessTable(bid, ptnJL_Option));
        if (!option.isNull() && !bidOption.isNull()) {
            option.setIsNull(c_sCurPeriodID, true);
            option.assign(bidOption);
        }
        m_tempModel.setMode(2);
    } catch (...) {
        m_tempModel.setMode(2);
        throw;
    }
}

// Returns the bid's own table, not a copy, unless the current node is of type 1. In that case the
// result is a copy holding just the detail rows of the node's direct children, without the
// resources left with none. Example: for current node 5, a resource with details in node 7 (parent
// 5) and node 9 (parent 6) keeps the row of node 7, and a resource with details in node 9 alone is
// dropped.
KDSTable TKWBidResourceService::resourceSource() const
{
    IPRXBidProjectService *projectService = getBidProjectService();
    const KDSModel bid = getBidModel();
    const KDSTable resources = businessTable(bid, ptnResource);
    const KDSRecord current = projectService ? projectService->getCurBidNode(ctCurBidNode) : KDSRecord();
    if (current.isNull() || current.asInteger(pfnNodeType) != 1)
        return resources;
    // a detached copy with the bid's ids: thinning it leaves the bid's summary alone, and each row still
    // names its bid resource for the copy-back
    KDSTable source = resources.executeSQL(QStringLiteral("select * from Resource"), false);
    const KDSTable nodes = businessTable(bid, ptnBidNode);
    // Both loops run from the end, so that a removal does not shift the rows still to be looked
    // at.
    for (int i = source.recordCount() - 1; i >= 0; --i) {
        const KDSRecord resource = source.record(i);
        KDSTable details = resource.field(ptnResourceDetail).asTable();
        for (int j = details.recordCount() - 1; j >= 0; --j) {
            const KDSRecord node = nodes.findByID(details.record(j).asInteger(c_sBidNodeID));
            if (node.isNull() || node.isNull(pfnPID) || node.asInteger(pfnPID) != current.id())
                details.remove(j);
        }
        if (details.recordCount() == 0) {
            source.remove(i);
            continue;
        }
        // updateTempModel reads the main fields from the detail row whose RowID is 1. The thinning
        // may have removed that row, so the first one left takes over the number.
        KDSRecord first = details.record(0);
        first.setValue(c_sRowID, 1);
    }
    return source;
}

// Works in two stages: the tables are refilled within one update with events paused, then the
// starting texts are recorded on the finished rows. Edits in the temp resources that have not been
// applied are discarded by the refill.
void TKWBidResourceService::updateTempModel()
{
    beginPauseSynFields();
    // Ends the pause on every way out, exceptions included. The second stage also writes fields,
    // so the pause has to outlast the update bracket.
    struct PauseEnd
    {
        TKWBidResourceService *service;
        ~PauseEnd() { service->endPauseSynFields(); }
    } pauseEnd{this};

    const KDSModel bid = getBidModel();
    m_tempModel.beginPauseEvents();
    m_tempModel.beginUpdate();
    try {
        // Kept as a member because isModified and syncModifyToJobs read the same table later.
        m_tempResources = businessTable(m_tempModel, ptnResource);
        KDSTable nodes = businessTable(m_tempModel, ptnBidNode);
        m_tempResources.clear();
        nodes.clear();
        nodes.appendFrom(businessTable(bid, ptnBidNode));
        m_tempResources.appendFrom(resourceSource());
        KDSRecord option = firstRecord(businessTable(m_tempModel, ptnJL_Option));
        KDSTable periods = businessTable(m_tempModel, ptnJL_Period);
        if (!option.isNull())
            option.setIsNull(c_sCurPeriodID, true);
        if (!periods.isNull()) {
            periods.clear();
            periods.appendFrom(businessTable(bid, ptnJL_Period));
        }
        const KDSRecord bidOption = firstRecord(businessTable(bid, ptnJL_Option));
        if (!option.isNull() && !bidOption.isNull())
            option.assign(bidOption);
        NEBBidSyncUtils::sortResourceTable(m_tempResources, true);
        m_tempModel.endUpdate();
        m_tempModel.endPauseEvents();
    } catch (...) {
        // Both brackets are closed here as well, the inner one first; otherwise the model would be
        // left with its update open and its events paused.
        m_tempModel.cancelUpdate();
        m_tempModel.endPauseEvents();
        throw;
    }

    try {
        KDSRecord option = firstRecord(businessTable(m_tempModel, ptnJL_Option));
        // The present text becomes the starting point, so that isModified counts just the option
        // edits made after this refill.
        if (!option.isNull() && option.hasField(c_sSynOriginalFields) && option.hasField(c_sSynFields))
            option.setValue(c_sSynOriginalFields, option.asString(c_sSynFields));
        const KDSTableSchema schema = m_tempResources.schema();
        // The names are gathered once, which spares a walk through the schema for each resource.
        QStringList nullExpressionFields;
        for (int i = 0; i < schema.fieldCount(); ++i) {
            if (schema.field(i).kind() == fkNullExprData)
                nullExpressionFields << schema.field(i).name();
        }
        for (int i = m_tempResources.recordCount() - 1; i >= 0; --i) {
            KDSRecord resource = m_tempResources.record(i);
            for (const QString &name : qAsConst(nullExpressionFields))
                resource.field(name).setDataIsNull(true);
            // collectJobChanges compares this text with that of each detail row to find the rows
            // that differ from their resource.
            resource.setValue(c_sMainFields,
                              resource.evalExpr(QStringLiteral("PRX4GetSameOrEmpty(ResourceDetail.mainFields[RowID = 1])")).asString());
            // Equal texts mean "not edited", so this copy is what later edits are measured against
            // by isModified and collectJobChanges.
            resource.setValue(c_sSynOriginalFields, resource.asString(c_sSynFields));
        }
    } catch (const VNOException &e) {
        PRXDebugLogUtils::getInstance()->writeLog(e.getMessage(), __FILE__, QStringLiteral("TKWBidResourceService::updateTempModel"),
                                                  __LINE__);
        throw;
    }
}

bool TKWBidResourceService::isModified()
{
    if (m_tempResources.isNull())
        return false;
    // A record without both text fields counts as unchanged.
    const auto differs = [](const KDSRecord &record) {
        return record.hasField(c_sSynFields) && record.hasField(c_sSynOriginalFields)
            && record.asString(c_sSynOriginalFields).compare(record.asString(c_sSynFields), Qt::CaseInsensitive) != 0;
    };
    const KDSRecord option = firstRecord(businessTable(m_tempModel, ptnJL_Option));
    if (!option.isNull() && differs(option))
        return true;
    for (int i = m_tempResources.recordCount() - 1; i >= 0; --i) {
        if (differs(m_tempResources.record(i)))
            return true;
    }
    const KDSTable periods = businessTable(m_tempModel, ptnJL_Period);
    // For a null table the count starts at -1, so the loop body never touches it.
    for (int i = periods.isNull() ? -1 : periods.recordCount() - 1; i >= 0; --i) {
        if (differs(periods.record(i)))
            return true;
    }
    return false;
}

// Makes one change per detail row and files it under the row's bid node. Example: a resource with
// one edited field and two detail rows, ResID 11 in node 7 and ResID 12 in node 9, adds a change
// for 11 to changes[7] and one for 12 to changes[9]. Several resources used in the same node add
// up in that node's list.
void TKWBidResourceService::collectJobChanges(const KDSRecord &resource, JobChanges &changes) const
{
    QHash<QString, QString> edited;
    const QString synFields = resource.asString(c_sSynFields);
    const QString original = resource.asString(c_sSynOriginalFields);
    if (synFields != original)
        edited = PRXStrKeyStrValue::deleteSameHash(synFields, original);
    // Without edits the rows still matter when sameDetillRes is false, since a row may differ from
    // the resource in its main fields; such rows get the resource's values further down.
    if (edited.isEmpty() && resource.asBoolean(c_sSameDetillRes))
        return;
    const QString mainFields = resource.asString(c_sMainFields);
    const KDSTable details = resource.field(ptnResourceDetail).asTable();
    for (int i = details.recordCount() - 1; i >= 0; --i) {
        const KDSRecord detail = details.record(i);
        // Each row starts from its own copy of the edits, because fields are added and removed per
        // row below.
        ResourceChange change{detail.asInteger(c_sResID), edited};
        const QString detailMain = detail.asString(c_sMainFields);
        if (detailMain.compare(mainFields, Qt::CaseInsensitive) != 0) {
            QHash<QString, QString> current;
            const QList<QString> names = PRXStrKeyStrValue::getFieldHash(detailMain).keys();
            // A field the resource lacks or holds as null goes in as an empty text, which
            // applyResourceChanges reads as a request to clear it.
            for (const QString &name : names)
                current.insert(name, resource.hasField(name) && !resource.isNull(name) ? resource.asString(name) : QString());
            PRXStrKeyStrValue::addHash(change.fields, current);
        }
        for (const QString &name : c_onlyWithValue) {
            const KDSField field = resource.findField(name);
            // Asks for the stored data of the field: when JL_F0 has none, it is dropped from the
            // change and the job's JL_F0 stays untouched.
            if (!field.isValid() || field.dataIsNull())
                removeField(change.fields, name);
        }
        // Rows with nothing to write are not filed, so a node absent from changes has no resource
        // edits.
        if (!change.fields.isEmpty())
            changes[detail.asInteger(c_sBidNodeID)].append(change);
    }
}

// Gives the ids of the jobs to write, nodes of type 3 first, then type 2, then type 4. Example:
// nodes 21 (type 4), 22 (type 2) and 23 (type 3) come out as 23, 22, 21. In building scope with a
// node of type 1 current, just its direct children of types 2 and 4 are taken.
QList<int> TKWBidResourceService::jobOrder() const
{
    // Used without a null test, as syncModifyToJobs has checked the service before it calls this.
    IPRXBidProjectService *projectService = getBidProjectService();
    IPRXBidInfo *bidInfo = projectService->getBidInfo();
    const KDSRecord current = projectService->getCurBidNode(ctCurBidNode);
    QList<int> wholeParts, units, buildings;
    if (bidInfo && bidInfo->getIsBuildingScope() && !current.isNull() && current.hasField(pfnNodeType)
        && current.asInteger(pfnNodeType) == 1) {
        const KDSRecordList children = current.detailRecords(current.table().fullName(), QStringLiteral("~PID"), false);
        for (int i = 0; i < children.count(); ++i) {
            const int type = children.record(i).asInteger(pfnNodeType);
            if (type == 2)
                units << children.record(i).id();
            else if (type == 4)
                buildings << children.record(i).id();
        }
    } else {
        const KDSTable nodes = businessTable(m_tempModel, ptnBidNode);
        // Runs from the last record, so the nodes of types 3 and 4 come out in reverse table
        // order.
        for (int i = nodes.isNull() ? -1 : nodes.recordCount() - 1; i >= 0; --i) {
            const int type = nodes.record(i).asInteger(pfnNodeType);
            if (type == 3)
                wholeParts << nodes.record(i).id();
            else if (type == 2)
                units << nodes.record(i).id();
            else if (type == 4)
                buildings << nodes.record(i).id();
        }
    }
    // Only this group is sorted; the other two keep the order in which they were gathered.
    projectService->sortJobList_CachedFirst(units);
    return wholeParts + units + buildings;
}

void TKWBidResourceService::applyResourceChanges(const KDSModel &jobModel, const QList<ResourceChange> &changes) const
{
    const KDSTable resources = businessTable(jobModel, ptnResource);
    if (resources.isNull())
        return;
    IPRXBidInfo *bidInfo = getBidProjectService()->getBidInfo();
    const bool clearMarketRate = bidInfo && bidInfo->getIsLoadRateOption();
    const KDSTableSchema schema = resources.schema();
    for (const ResourceChange &change : changes) {
        // An id the job's table does not hold is passed over, and the remaining changes are still
        // written.
        KDSRecord row = resources.findByID(change.resID);
        if (row.isNull())
            continue;
        QHash<QString, QString> fields = change.fields;
        // Calculated fields are taken out before the writing starts, so that no text is set on
        // them.
        for (int i = 0; i < schema.fieldCount(); ++i) {
            if (schema.field(i).kind() == fkCalculated)
                removeField(fields, schema.field(i).name());
        }
        // in name order, so that a job receives its edits the same way on every run
        QStringList names = fields.keys();
        std::sort(names.begin(), names.end());
        for (const QString &name : qAsConst(names)) {
            if (!row.hasField(name))
                continue;
            const QString value = fields.value(name);
            // An empty text clears the field unless it is listed in c_keepWhenEmpty: an empty
            // JC_CostSet leaves the job's setting alone, while an empty JL_F0 becomes null.
            if (!value.isEmpty())
                row.setValue(name, value);
            else if (!isOneOf(name, c_keepWhenEmpty))
                row.setIsNull(name, true);
        }
        // Comes after the field loop, so a rate that was among the edits is cleared too. Rows
        // without a change keep theirs.
        if (clearMarketRate && row.hasField(QStringLiteral("JL_CurPeriodMarketRate")))
            row.setIsNull(QStringLiteral("JL_CurPeriodMarketRate"), true);
    }
}

// Writes the resource edits, the options and the balance settings of one job within one update of
// its model. An empty change list is allowed and leaves the options and balance settings to write.
// If a step throws, the visit's destructor restores the job, and one that was opened here is
// closed without a save.
void TKWBidResourceService::applyToJob(int bidNodeID, int currentPeriod, const QList<ResourceChange> &changes)
{
    IPRXBidProjectService *projectService = getBidProjectService();
    JobVisit visit(projectService, bidNodeID);
    visit.begin(currentPeriod);
    KDSModel jobModel = visit.jobProject()->getProjModel();
    const KDSRecord tempOption = firstRecord(businessTable(m_tempModel, ptnJL_Option));
    jobModel.beginUpdate();
    try {
        applyResourceChanges(jobModel, changes);
        if (!tempOption.isNull()) {
            KDSRecord jobOption = firstRecord(businessTable(jobModel, ptnJL_Option));
            if (!jobOption.isNull())
                jobOption.assign(tempOption);
            // an old bid without the table has no per-period snapshots to keep
            const KDSTable snapshots = businessTable(getBidModel(), ptnJobOptionPeriod);
            if (!snapshots.isNull()) {
                KDSRecord snapshot = TKWPeriodUtils::getJobOptionPeriodRecord(snapshots, currentPeriod, bidNodeID, true);
                if (!snapshot.isNull())
                    snapshot.assign(tempOption);
            }
        }
        copyBalancePeriods(businessTable(m_tempModel, ptnJL_Period), businessTable(jobModel, ptnJL_Period));
        jobModel.endUpdate();
    } catch (...) {
        jobModel.cancelUpdate();
        throw;
    }
    // Placed after endUpdate, so that it works on the finished writes, and before restore, which
    // may close the job.
    PRXBidSyncHelper::syncCostIndex(visit.jobProject(), KDSRecord());
    visit.markChanged();
    // Has to be called by hand: the destructor restores as after a failure and would close a job
    // opened here without saving it.
    visit.restore(true);
}

void TKWBidResourceService::reportProgress(int percent)
{
    if (m_progress)
        m_progress->setProgress(c_sApplyText, percent);
}

// Writes the bid first and then the jobs in the order of jobOrder. Each job has its own update, so
// an exception ends the run at that job: if the third of five fails, the first two keep what was
// written and the last two are not visited.
void TKWBidResourceService::syncModifyToJobs()
{
    IPRXBidProjectService *projectService = getBidProjectService();
    if (!projectService)
        throw PRXException(QStringLiteral("The bid's resource edits cannot be applied: the bid is not open"), -1);
    if (m_progress)
        m_progress->start(c_sApplyText);
    try {
        const KDSModel bid = getBidModel();
        const KDSTable bidResources = businessTable(bid, ptnResource);
        JobChanges changes;
        for (int i = 0; !m_tempResources.isNull() && i < m_tempResources.recordCount(); ++i) {
            const KDSRecord resource = m_tempResources.record(i);
            KDSRecord bidResource = bidResources.isNull() ? KDSRecord() : bidResources.findByID(resource.id());
            // Temp rows carry the ids of the bid's rows. A resource no longer found in the bid is
            // left out, its job changes included.
            if (bidResource.isNull())
                continue;
            for (const QString &name : qAsConst(m_copyBackFields)) {
                if (resource.hasField(name) && bidResource.hasField(name))
                    bidResource.field(name).assign(resource.field(name));
            }
            collectJobChanges(resource, changes);
        }
        const KDSRecord tempOption = firstRecord(businessTable(m_tempModel, ptnJL_Option));
        KDSRecord bidOption = firstRecord(businessTable(bid, ptnJL_Option));
        if (!bidOption.isNull()) {
            if (!tempOption.isNull())
                bidOption.assign(tempOption);
            // Set after the options are assigned, since the assignment could otherwise overwrite
            // it.
            if (bidOption.hasField(QStringLiteral("JL_IsUniteSetF0AndF1")))
                bidOption.setValue(QStringLiteral("JL_IsUniteSetF0AndF1"), true);
        }
        copyBalancePeriods(businessTable(m_tempModel, ptnJL_Period), businessTable(bid, ptnJL_Period));
        reportProgress(10);

        // Read after the assignment above, so that it reflects the options just applied; -1 stands
        // for a bid without an option record.
        const int currentPeriod = bidOption.isNull() ? -1 : bidOption.asInteger(c_sCurPeriodID);
        const QList<int> order = jobOrder();
        const int count = order.size();
        int k = 1;
        for (int bidNodeID : order) {
            // With a temp option record each job in the order is visited, because the options go
            // to all of them; without one, just the jobs that have resource changes.
            if (!changes.contains(bidNodeID) && tempOption.isNull())
                continue;
            applyToJob(bidNodeID, currentPeriod, changes.value(bidNodeID));
            // The bid takes the first 10 percent and the jobs share the other 90. The product
            // comes before the integer division, as k / count alone would be 0 until the last job.
            // Four jobs, none skipped, report 32, 55, 77 and 100.
            reportProgress(90 * k / count + 10);
            ++k;
        }
        // Reached once all jobs have gone through, so an apply that throws sets no mark in the
        // log.
        if (IPRXMultiCommandLog *log = projectService->getCommandLog()) {
            log->setNeedAddCommandLog(true);
            log->markPoint();
        }
    } catch (...) {
        // The form is finished on the failing way too, so that it does not stay open while the
        // exception travels on.
        if (m_progress)
            m_progress->finish();
        throw;
    }
    if (m_progress)
        m_progress->finish();
}
