#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"

#include <QHash>
#include <QVector>

#include <memory>

/// What a whole-job merge leaves behind for the next one on the same bid model: the detail tables of
/// the bid resources in table order with their row counts, the bid-node order every detail table is
/// sorted by, and each bid node's detail rows in table order. Kept per model for the life of the model,
/// so that a merge finds its node's rows without going through every row of the bid.
/// The registry is safe to use from several threads; one state is used by one merge at a time.
class TKWBidResDetailIndex
{
public:
    using BidNodeOrder = QHash<int, int>;

    QVector<KDSTable> tables;
    QVector<int> counts;
    QVector<KDSRecord> firstRows; // an undo that puts rows back in another order seldom keeps both ends
    QVector<KDSRecord> lastRows;
    BidNodeOrder order;
    QHash<int, QVector<KDSRecord>> rowsByNode;

    /// The state a merge left for the model, taken out of the registry (null when there is none): a merge
    /// that fails half-way puts nothing back, and the next one builds the state again.
    static std::unique_ptr<TKWBidResDetailIndex> take(const KDSModel &bid);
    /// Keeps the state for the model until the next take or the end of the model.
    static void put(const KDSModel &bid, std::unique_ptr<TKWBidResDetailIndex> index);

    /// The state of the bid as it is now: every detail row read once.
    static std::unique_ptr<TKWBidResDetailIndex> build(const KDSTable &bidResources, const BidNodeOrder &order);
    /// Whether the bid still shows the tables, counts, first and last rows and order of this state, and
    /// the node's rows are still in its detail tables with its id: anything else changed the rows behind
    /// the merge's back.
    bool holdsFor(const KDSTable &bidResources, const BidNodeOrder &currentOrder, int bidNodeId) const;
    /// Takes the tables and counts from the bid as it is now (the rows of the nodes stay as they are).
    void refreshTables(const KDSTable &bidResources);
};
