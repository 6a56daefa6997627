/*
 * Supports merging job resources into a bid, whose resource rows each hold a nested table of
 * details tied to bid nodes. Row tags carry the state from initJobResTag to delJobResFromBid, so
 * the two must run in that order with the merge in between. The other functions compare field
 * values, look up field positions and let a hook edit the field list.
 */
#include "PRXBidResUtils.h"

#include "KDSRecord.h"
#include "PRXInitSyncFields.h"
#include "PRXNameConsts.h"
#include "PRXSyncResFieldsIdx.h"
#include "PlatformHooks.h"
#include "VNOStrUtils.h"

namespace {

KDSTable bidResources(const KDSModel &bid)
{
    return bid.findTable(dbnBusinessDB, ptnResource);
}

KDSTable detailsOf(const KDSRecord &resource)
{
    return resource.findField(pfnResourceDetail).asTable();
}

// A null BidNodeID is ruled out first, since asInteger would read it as 0 and could match a node
// with id 0.
bool belongsTo(const KDSRecord &detail, int bidNodeId)
{
    const KDSField node = detail.findField(QStringLiteral("BidNodeID"));
    return node.isValid() && !node.isNull() && node.asInteger() == bidNodeId;
}

bool isNumber(const QVariant &value)
{
    switch (value.type()) {
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
    case QVariant::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

void PRXBidResUtils::initJobResTag(const KDSModel &bid, int bidNodeId)
{
    const KDSTable resources = bidResources(bid);
    for (int r = 0; r < resources.recordCount(); ++r) {
        const KDSTable details = detailsOf(resources[r]);
        for (int d = 0; d < details.recordCount(); ++d) {
            KDSRecord detail = details[d];
            if (belongsTo(detail, bidNodeId))
                detail.setTag(c_nRemovedTag);
        }
    }
}

void PRXBidResUtils::delJobResFromBid(const KDSModel &bid, int bidNodeId, bool, const std::function<void(KDSTable)> &changedDetails)
{
    KDSTable resources = bidResources(bid);
    QList<KDSTable> changed;
    // Rows are removed by index, so both loops run backwards and the indexes still to be visited
    // stay valid.
    for (int r = resources.recordCount() - 1; r >= 0; --r) {
        KDSTable details = detailsOf(resources[r]);
        bool removedAny = false;
        for (int d = details.recordCount() - 1; d >= 0; --d) {
            const KDSRecord detail = details[d];
            if (detail.tag() == c_nRemovedTag && belongsTo(detail, bidNodeId)) {
                details.remove(d);
                removedAny = true;
            }
        }
        // A resource that had no detail rows before this call stays, because only resources that
        // lost a row are looked at further.
        if (!removedAny)
            continue;
        if (details.recordCount() == 0)
            resources.remove(r);
        else
            changed.prepend(details); // keep the table order of the resources for the callbacks
    }
    // Called after all removals, so a callback does not meet a resource table that is still
    // shrinking.
    if (changedDetails) {
        for (const KDSTable &details : qAsConst(changed))
            changedDetails(details);
    }
}

bool PRXBidResUtils::sameFieldValue(const KDSField &a, const KDSField &b)
{
    // values are compared as the typed accessors read them: a null number is 0 and a null text is
    // empty, so that a value copied through a typed setter still equals its null source
    const QVariant va = a.value();
    const QVariant vb = b.value();
    if (va.isNull() && vb.isNull())
        return true;
    // A null takes the kind of the other side: null against 0 compares 0.0 with 0.0, null against
    // an empty text compares as text, and both come out equal.
    const bool numbers = (va.isNull() || isNumber(va)) && (vb.isNull() || isNumber(vb));
    if (numbers)
        return sameValue(va.toDouble(), vb.toDouble(), 1e-12);
    return va.toString() == vb.toString();
}

void PRXBidResUtils::initFieldIndex(const PRXInitSyncFields &schemas, const QStringList &fields, PRXSyncResFieldsIdx &index)
{
    // Filled from scratch with one entry per field in each list, so position i in all three
    // belongs to fields[i].
    index = PRXSyncResFieldsIdx();
    for (const QString &field : fields) {
        index.bidIdx.append(schemas.schema(0).indexOf(field));
        index.jobIdx.append(schemas.schema(1).indexOf(field));
        index.detailIdx.append(schemas.schema(2).indexOf(field));
    }
}

void PRXBidResUtils::dealRegionMergeResFields(const KDSModel &bid, const KDSTableSchema &resourceSchema, QStringList &fields)
{
    const auto &hook = PlatformHooks::instance().dealRegionMergeResFields;
    if (hook)
        hook(bid, resourceSchema, fields);
}
