#pragma once

#include "TKWSyncJobResToBid.h"
#include "TKWService_export.h"

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXSyncResFieldsIdx.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QVector>

class TKWBidResDetailIndex;

/// One merge run of job resources into the bid's resource summary. Built without a job resource it
/// serves a whole-job run; built with one, it merges that resource alone (syncCurrentJobRes).
/// Runs on the caller's thread and changes only the bid model and the job resources' `BidResID`.
class TKW_EXPORT TKWSyncJobResToBidContext
{
public:
    TKWSyncJobResToBidContext(const KDSModel &bid, int bidNodeId, const KDSModel &job, const KDSRecord &jobResource,
                              bool sortAfterInsert);
    TKWSyncJobResToBidContext(const TKWSyncJobResToBidContext &) = delete;
    TKWSyncJobResToBidContext &operator=(const TKWSyncJobResToBidContext &) = delete;

    /// Merges the current job resource; nothing when there is none.
    void syncCurrentJobRes();

private:
    friend void TKWSyncJobResToBid::syncAllJobResToBid(const KDSModel &, const KDSModel &, int);

    using BidNodeOrder = QHash<int, int>;

    void syncOneJobRes();
    KDSRecord findBidRes();
    bool isSameBidRes(const KDSRecord &bidResource, const KDSRecord &jobResource, bool strict) const;
    KDSRecord createBidRes();
    void placeNewBidRes(const KDSRecord &bidResource, bool orderedBefore);
    void removeBidRes(const KDSRecord &bidResource);
    void updateBidRes(const KDSRecord &bidResource);
    void removeJobDetail(const KDSRecord &bidResource);
    void appendBidResDetail(KDSTable details);
    void orderBidResDetails(KDSTable details, const BidNodeOrder &order) const;
    static BidNodeOrder buildBidNodeOrder(const KDSModel &bid);
    void writePeriodData(const KDSRecord &jobResource, const KDSRecord &bidResource, int bidNodeId) const;
    void initSyncFieldIndex(const KDSModel &bid, const KDSTable &jobResources);

    // The indexed whole-job road: the node's rows come from the index of the previous merge, a new
    // row goes straight to its place in the bid-node order, and only the tables the job touched get
    // their RowID values again (every other table is in order already).
    void useIndex(const QVector<KDSRecord> &ownRows);
    void touch(const KDSTable &details);
    int orderKey(const KDSRecord &detail, int nodeIndex) const;
    int orderedPosition(const KDSTable &details) const;
    void removeUnmergedRows(const QVector<KDSRecord> &ownRows);
    void renumberTouchedTables();

    // "The bid resources are in CostTypeNo order", remembered with the table's rows stamp and the
    // field's stamp after the merge's own sort or move: while neither moved, a new bid resource finds
    // its place by a binary search instead of a look at every key.
    static void noteCostTypeOrder(const KDSTable &bidResources);
    static bool costTypeOrderHolds(const KDSTable &bidResources);

    KDSRecord findJobDetail(const KDSTable &details) const;
    QList<KDSRecord> candidatesFor(const QString &rootCode) const;

    KDSTable m_bidResources;
    QList<KDSRecord> m_candidates;
    int m_bidNodeId;
    KDSRecord m_jobResource;
    PRXSyncResFieldsIdx m_fieldIndex;
    QVector<QPair<int, int>> m_compared; // (bid field, job field) that a match must agree on
    int m_htTypeIndex = -1;              // JL_ResHTType of the bid resources, -1 in older bid files
    QMultiHash<QString, KDSRecord> m_rootCodeIndex;
    BidNodeOrder m_bidNodeOrder;
    bool m_indexed = false;
    QHash<QPair<const void *, int>, KDSRecord> m_ownRows; // (detail table, ResID) -> the node's row
    KDSRecord m_detailRow;                                 // the row the current job resource went to
    QVector<KDSRecord> m_mergedRows;
    QVector<KDSTable> m_touched;
    QVector<KDSRecord> m_firstBefore; // per touched table, its first row before the job touched it
    QSet<const void *> m_touchedSet;
    bool m_sortAfterInsert;
    bool m_wholeJob;
    bool m_contract;
};
