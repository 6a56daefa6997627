#include "TKWSyncJobResToBid.h"

#include "TKWBidResDetailIndex.h"
#include "TKWSyncJobResToBidContext.h"

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "PRXBidResUtils.h"
#include "PRXNameConsts.h"
#include "PRXResourceUtils.h"
#include "PRXShareKDSUtils.h"
#include "TKWPeriodUtils.h"

namespace {

bool flagOf(const KDSRecord &record, const QString &field)
{
    const KDSField f = record.findField(field);
    return f.isValid() && f.asBoolean();
}

bool hasRowsOfNode(const KDSTable &jobOptionPeriod, int bidNodeId)
{
    const int nodeIndex = jobOptionPeriod.schema().indexOf(QStringLiteral("BidNodeID"));
    for (int i = 0; i < jobOptionPeriod.recordCount(); ++i) {
        const KDSField node = jobOptionPeriod[i].fields(nodeIndex);
        if (node.isValid() && !node.isNull() && node.asInteger() == bidNodeId)
            return true;
    }
    return false;
}

// Marks the node's detail rows for removal, as the merge expects them. A removal mark on a row of
// another node is stale (an undo puts rows back with the tag they had when they went): it goes, so
// that the ordering weighs that row by its node like every other.
void markJobDetails(const KDSModel &bid, int bidNodeId)
{
    const KDSTable resources = bid.findTable(dbnBusinessDB, ptnResource);
    const int detailIndex = resources.schema().indexOf(pfnResourceDetail);
    if (detailIndex < 0)
        return;
    for (int r = 0; r < resources.recordCount(); ++r) {
        const KDSTable details = resources[r].fields(detailIndex).asTable();
        const int nodeIndex = details.schema().indexOf(QStringLiteral("BidNodeID"));
        for (int d = 0; d < details.recordCount(); ++d) {
            KDSRecord detail = details[d];
            const KDSField node = nodeIndex < 0 ? KDSField() : detail.fields(nodeIndex);
            if (node.isValid() && !node.isNull() && node.asInteger() == bidNodeId)
                detail.setTag(PRXBidResUtils::c_nRemovedTag);
            else if (detail.tag() == PRXBidResUtils::c_nRemovedTag)
                detail.setTag(0);
        }
    }
}

// The per-resource merge that follows a job's edits finds its candidates by a lookup of Code, whose
// first run would build the engine's index of the field: a pass over a table the merge's own sort
// has just left without indexes. Built here, it is part of the merge's pass over the bid, and the
// first edit after the merge costs what the next one does.
void prepareCodeIndex(KDSTable &bidResources)
{
    if (!bidResources.isNull() && bidResources.schema().indexOf(QStringLiteral("Code")) >= 0)
        bidResources.prepareIndex(QStringLiteral("Code"));
}

} // namespace

namespace TKWSyncJobResToBid {

void syncAllJobResToBid(const KDSModel &bid, const KDSModel &job, int bidNodeId)
{
    // a merge that throws half-way puts no index back: the next one reads the bid whole again
    std::unique_ptr<TKWBidResDetailIndex> index = TKWBidResDetailIndex::take(bid);
    TKWSyncJobResToBidContext context(bid, bidNodeId, job, KDSRecord(), false);
    KDSTable bidResources = bid.database(0).findTable(ptnResource);
    const bool indexed = index && bidResources == context.m_bidResources
                         && index->holdsFor(bid, bidResources, context.m_bidNodeOrder);
    const QVector<KDSRecord> ownRows = indexed ? index->rowsByNode.value(bidNodeId) : QVector<KDSRecord>();
    if (indexed)
        context.useIndex(ownRows);
    else
        markJobDetails(bid, bidNodeId);
    const KDSTable jobResources = job.findTable(dbnBusinessDB, ptnResource);
    for (int i = 0; i < jobResources.recordCount(); ++i) {
        KDSRecord resource = jobResources[i];
        resource.setIsNull(QStringLiteral("BidResID"), true);
        if (flagOf(resource, QStringLiteral("IsRefered")) && !flagOf(resource, QStringLiteral("IsSysDeltaRes"))
            && PRXResourceUtils::isMixResLMMDetailUsed(resource)) {
            context.m_jobResource = resource;
            context.syncOneJobRes();
        }
    }
    if (indexed) {
        context.removeUnmergedRows(ownRows);
        bidResources.sort(QStringLiteral("CostTypeNo"));
        TKWSyncJobResToBidContext::noteCostTypeOrder(bidResources);
        context.renumberTouchedTables();
        QVector<KDSRecord> &rows = index->rowsByNode[bidNodeId];
        rows.clear();
        for (const KDSRecord &row : qAsConst(context.m_mergedRows)) {
            if (!row.table().isNull())
                rows.append(row);
        }
        TKWBidResDetailIndex::put(bid, std::move(index));
        prepareCodeIndex(bidResources);
        return;
    }
    PRXBidResUtils::delJobResFromBid(bid, bidNodeId, false, [&context](KDSTable details) {
        context.orderBidResDetails(details, context.m_bidNodeOrder);
    });
    bidResources.sort(QStringLiteral("CostTypeNo"));
    TKWSyncJobResToBidContext::noteCostTypeOrder(bidResources);
    const auto order = TKWSyncJobResToBidContext::buildBidNodeOrder(bid);
    for (int i = 0; i < bidResources.recordCount(); ++i)
        context.orderBidResDetails(bidResources[i].findField(pfnResourceDetail).asTable(), order);
    if (!bidResources.isNull() && bidResources.schema().indexOf(pfnResourceDetail) >= 0)
        TKWBidResDetailIndex::put(bid, TKWBidResDetailIndex::build(bidResources, order));
    prepareCodeIndex(bidResources);
}

void upgradeJobOptionPeriod(const KDSModel &bid, const KDSModel &job, int bidNodeId)
{
    const KDSTable periods = bid.database(0).findTable(ptnJL_Period);
    const KDSTable snapshots = bid.database(0).findTable(ptnJobOptionPeriod);
    const KDSTable jobOption = job.database(0).findTable(ptnJL_Option);
    // old files may lack any of the three tables; an upgrade skips what is absent
    if (periods.isNull() || snapshots.isNull() || jobOption.isNull() || jobOption.recordCount() == 0)
        return;
    // the bid upgrade runs this once per job: "already done" is a question for this job's node only,
    // or every job after the first would be left without snapshots
    if (hasRowsOfNode(snapshots, bidNodeId) || periods.recordCount() == 0)
        return;
    const KDSRecord option = jobOption[0];
    for (int i = 0; i < periods.recordCount(); ++i) {
        const int index = periods[i].asInteger(QStringLiteral("Index"));
        KDSRecord snapshot = TKWPeriodUtils::getJobOptionPeriodRecord(snapshots, index, bidNodeId, true);
        if (snapshot.isNull())
            return; // a snapshot table without its key fields cannot hold snapshots
        PRXShareKDSUtils::assignRecordIgnore(option, snapshot, QStringList{QString()}, true, false, true);
        for (const QString &name : {QStringLiteral("JC_CostSet_CL"), QStringLiteral("JC_CostSet_RG"), QStringLiteral("JC_CostSet_JX")}) {
            KDSField field = snapshot.findField(name);
            if (!field.isValid())
                continue;
            QVariant value;
            if (TKWPeriodUtils::getOldPeriodRecordData(option, name, index, value))
                field.setAsInteger(value.toInt());
            else
                field.setIsNull(true);
        }
    }
}

} // namespace TKWSyncJobResToBid
