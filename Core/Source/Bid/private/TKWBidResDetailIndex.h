#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"

#include <QHash>
#include <QVector>

#include <memory>

/// What a whole-job merge leaves behind for the next one on the same bid model: the bid resource table,
/// the bid-node order every detail table is sorted by, each bid node's detail rows, and the model's
/// change stamp once the merge was done. Kept per model for the life of the model, so that a merge
/// finds its node's rows without going through every row of the bid. While the stamp is the same,
/// nothing has changed the bid since (no edit, cancel, undo or redo), so the state is exact.
/// The registry is safe to use from several threads; one state is used by one merge at a time.
class TKWBidResDetailIndex
{
public:
    using BidNodeOrder = QHash<int, int>;

    KDSTable resources;
    BidNodeOrder order;
    QHash<int, QVector<KDSRecord>> rowsByNode;
    quint64 stamp = 0;

    /// The state a merge left for the model, taken out of the registry (null when there is none): a merge
    /// that fails half-way puts nothing back, and the next one builds the state again.
    static std::unique_ptr<TKWBidResDetailIndex> take(const KDSModel &bid);
    /// Keeps the state for the model until the next take or the end of the model, stamped with the
    /// model's change stamp as it is now: call it after the merge's last change.
    static void put(const KDSModel &bid, std::unique_ptr<TKWBidResDetailIndex> index);

    /// The state of the bid as it is now: every detail row read once.
    static std::unique_ptr<TKWBidResDetailIndex> build(const KDSTable &bidResources, const BidNodeOrder &order);
    /// Whether the bid is as the merge that left this state left it: the same bid resource table and
    /// bid-node order (a table taken out of the model is no change of content), and no change since.
    bool holdsFor(const KDSModel &bid, const KDSTable &bidResources, const BidNodeOrder &currentOrder) const;
};
