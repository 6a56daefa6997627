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
    void updateBidRes(const KDSRecord &bidResource);
    void removeJobDetail(const KDSRecord &bidResource);
    void appendBidResDetail(KDSTable details);
    void orderBidResDetails(KDSTable details, const BidNodeOrder &order) const;
    static BidNodeOrder buildBidNodeOrder(const KDSModel &bid);
    void writePeriodData(const KDSRecord &jobResource, const KDSRecord &bidResource, int bidNodeId) const;
    void initSyncFieldIndex(const KDSModel &bid, const KDSTable &jobResources);

    KDSRecord findJobDetail(const KDSTable &details) const;
    QList<KDSRecord> candidatesFor(const QString &rootCode) const;

    KDSTable m_bidResources;
    QList<KDSRecord> m_candidates;
    int m_bidNodeId;
    KDSRecord m_jobResource;
    PRXSyncResFieldsIdx m_fieldIndex;
    QMultiHash<QString, KDSRecord> m_rootCodeIndex;
    BidNodeOrder m_bidNodeOrder;
    bool m_sortAfterInsert;
    bool m_wholeJob;
    bool m_contract;
};
