#include "TKWBidResDetailIndex.h"

#include "KDSField.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"

#include <QWeakPointer>

#include <mutex>
#include <unordered_map>

namespace {

struct Slot
{
    QWeakPointer<kdsp::ModelData> model;
    std::unique_ptr<TKWBidResDetailIndex> index;
};

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// keyed by the model's address; the weak handle tells a live model from a later one at that address
std::unordered_map<const void *, Slot> &registry()
{
    static std::unordered_map<const void *, Slot> slots;
    return slots;
}

void dropDeadModels(std::unordered_map<const void *, Slot> &slots)
{
    for (auto it = slots.begin(); it != slots.end();) {
        if (it->second.model.isNull())
            it = slots.erase(it);
        else
            ++it;
    }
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
    if (bid.isNull())
        return nullptr;
    const std::lock_guard<std::mutex> lock(registryMutex());
    auto &slots = registry();
    dropDeadModels(slots); // the rows of a bid that is gone are not kept for longer than this
    const auto it = slots.find(bid.data().data());
    if (it == slots.end())
        return nullptr;
    std::unique_ptr<TKWBidResDetailIndex> index;
    if (it->second.model.toStrongRef() == bid.data())
        index = std::move(it->second.index);
    slots.erase(it);
    return index;
}

void TKWBidResDetailIndex::put(const KDSModel &bid, std::unique_ptr<TKWBidResDetailIndex> index)
{
    if (bid.isNull() || !index)
        return;
    index->stamp = bid.changeStamp();
    const std::lock_guard<std::mutex> lock(registryMutex());
    auto &slots = registry();
    dropDeadModels(slots);
    Slot &slot = slots[bid.data().data()];
    slot.model = bid.data();
    slot.index = std::move(index);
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
        if (nodeIndex < 0)
            continue;
        for (int d = 0; d < details.recordCount(); ++d) {
            const KDSRecord row = details[d];
            const int node = nodeOf(row, nodeIndex);
            if (node >= 0)
                index->rowsByNode[node].append(row);
        }
    }
    return index;
}

bool TKWBidResDetailIndex::holdsFor(const KDSModel &bid, const KDSTable &bidResources, const BidNodeOrder &currentOrder) const
{
    return bid.changeStamp() == stamp && bidResources == resources && !resources.isNull() && currentOrder == order;
}
