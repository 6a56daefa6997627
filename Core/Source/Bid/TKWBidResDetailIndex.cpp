/*
 * Keeps, between merges on the same bid model, a lookup from each bid node to its resource detail
 * rows. build makes the lookup in one pass over the detail tables, put stamps it and files it
 * under the model, and take moves it out to the caller, who then owns it. holdsFor tells whether a
 * taken state still matches the bid.
 */
#include "TKWBidResDetailIndex.h"

#include "KDSField.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "TKWObjectMemo_p.h"

namespace {

// the state of each bid model, until the next merge takes it or the model is gone
TKWObjectMemo<kdsp::ModelData, std::unique_ptr<TKWBidResDetailIndex>> &registry()
{
    static TKWObjectMemo<kdsp::ModelData, std::unique_ptr<TKWBidResDetailIndex>> memo;
    return memo;
}

KDSTable detailTable(const KDSRecord &resource, int detailIndex)
{
    return detailIndex < 0 ? KDSTable() : resource.fields(detailIndex).asTable();
}

int nodeOf(const KDSRecord &row, int nodeIndex)
{
    const KDSField node = row.fields(nodeIndex);
    return node.isNull() ? -1 : node.asInteger();
}

} // namespace

std::unique_ptr<TKWBidResDetailIndex> TKWBidResDetailIndex::take(const KDSModel &bid)
{
    return bid.isNull() ? nullptr : registry().take(bid.data());
}

void TKWBidResDetailIndex::put(const KDSModel &bid, std::unique_ptr<TKWBidResDetailIndex> index)
{
    if (bid.isNull() || !index)
        return;
    // Read here rather than in build, so changes made to the bid before the state is put back do
    // not make it look outdated.
    index->stamp = bid.changeStamp();
    registry().put(bid.data(), std::move(index));
}

std::unique_ptr<TKWBidResDetailIndex> TKWBidResDetailIndex::build(const KDSTable &bidResources, const BidNodeOrder &order)
{
    auto index = std::make_unique<TKWBidResDetailIndex>();
    index->resources = bidResources;
    index->order = order;
    const int detailIndex = bidResources.schema().indexOf(pfnResourceDetail);
    for (int i = 0; i < bidResources.recordCount(); ++i) {
        const KDSTable details = detailTable(bidResources[i], detailIndex);
        const int nodeIndex = details.isNull() ? -1 : details.schema().indexOf(QStringLiteral("BidNodeID"));
        // A null detail table, or one without the node column, contributes no rows.
        if (nodeIndex < 0)
            continue;
        for (int d = 0; d < details.recordCount(); ++d) {
            const KDSRecord row = details[d];
            const int node = nodeOf(row, nodeIndex);
            // nodeOf gives -1 for a null node, so such a row is filed nowhere.
            if (node >= 0)
                index->rowsByNode[node].append(row);
        }
    }
    return index;
}

bool TKWBidResDetailIndex::holdsFor(const KDSModel &bid, const KDSTable &bidResources, const BidNodeOrder &currentOrder) const
{
    // A state with a null resource table never holds, even against another null table.
    return bid.changeStamp() == stamp && bidResources == resources && !resources.isNull() && currentOrder == order;
}
