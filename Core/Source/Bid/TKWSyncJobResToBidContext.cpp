#include "TKWSyncJobResToBidContext.h"

#include "KDSDatabase.h"
#include "KDSEngine.h"
#include "KDSExprUtils.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSPropTable.h"
#include "KDSRecordList.h"
#include "KDSTablePtr.h"
#include "KDSView.h"
#include "PRXBidResUtils.h"
#include "PRXInitSyncFields.h"
#include "PRXNameConsts.h"
#include "PRXResourceUtils.h"
#include "TKWObjectMemo_p.h"

#include <QStringList>

#include <limits>

namespace {

const QString &fieldBidNodeID() { static const QString n = QStringLiteral("BidNodeID"); return n; }
const QString &fieldResID() { static const QString n = QStringLiteral("ResID"); return n; }
const QString &fieldBidResID() { static const QString n = QStringLiteral("BidResID"); return n; }
const QString &fieldCode() { static const QString n = QStringLiteral("Code"); return n; }
const QString &fieldCostTypeNo() { static const QString n = QStringLiteral("CostTypeNo"); return n; }
const QString &fieldPeriodDetail() { static const QString n = QStringLiteral("JL_CalcPeriodDataDetail"); return n; }

// The fields a job resource and a bid resource must agree on to merge, in order.
QStringList mergeFields(const KDSModel &bid)
{
    QStringList fields{fieldCode(), QStringLiteral("CostTypeID"), QStringLiteral("Description"), QStringLiteral("Spec"),
                       QStringLiteral("Unit"), QStringLiteral("IsProvisional"), QStringLiteral("SupplyTypeID"),
                       QStringLiteral("MarketRate"), QStringLiteral("BudgetRate"), QStringLiteral("SaveCostRatio"),
                       QStringLiteral("NeedListDetail"), QStringLiteral("HasDetail"), QStringLiteral("JL_AdjustMarketRate"),
                       QStringLiteral("JL_ContractRate"), QStringLiteral("SWCID"), QStringLiteral("TaxRatio")};
    // the option table sits in the first database, whatever its name
    const KDSField taxMethod = KDSPropTable(bid.database(0).findTable(ptnOption)).findField(QStringLiteral("TaxMethod"));
    if (taxMethod.isValid() && !taxMethod.isNull() && taxMethod.asInteger() == 1)
        fields << QStringLiteral("JL_ContractTaxRatio") << QStringLiteral("BudgetTaxRate") << QStringLiteral("MarketPreTaxRate")
               << QStringLiteral("MarketTaxRate");
    return fields;
}

KDSTable detailsOf(const KDSRecord &bidResource)
{
    return bidResource.findField(pfnResourceDetail).asTable();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The sort key as placeNewBidRes weighs it: an integer data field (nulls first, then the numbers).
bool hasIntegerKey(const KDSTable &bidResources)
{
    const KDSFieldSchema key = bidResources.schema().findFieldSchema(fieldCostTypeNo());
    return !key.isNull() && key.dataType() == dtInteger && key.kind() == fkData;
}

// The stamps of a bid resource table when the merge last left it in CostTypeNo order.
struct CostTypeOrder
{
    quint64 rows = 0;
    quint64 keys = 0;
};

TKWObjectMemo<kdsp::TableData, CostTypeOrder, kdsp::TablePtr, kdsp::TableWeakPtr> &costTypeOrders()
{
    static TKWObjectMemo<kdsp::TableData, CostTypeOrder, kdsp::TablePtr, kdsp::TableWeakPtr> memo;
    return memo;
}

// The stamps of a bid node table that its unit order depends on; not valid when a field it reads is
// missing or not plain data (an expression or calculated field changes without its stamp).
struct NodeOrderStamps
{
    bool valid = false;
    quint64 rows = 0;
    quint64 types = 0;
    quint64 parents = 0;
    quint64 ids = 0;
    bool operator==(const NodeOrderStamps &other) const
    {
        return valid == other.valid && rows == other.rows && types == other.types && parents == other.parents
               && ids == other.ids;
    }
};

struct NodeOrder
{
    NodeOrderStamps stamps;
    QHash<int, int> order;
};

NodeOrderStamps nodeOrderStamps(const KDSTable &nodes)
{
    NodeOrderStamps stamps;
    const KDSTableSchema schema = nodes.schema();
    for (const QString &name : {pfnNodeType, QStringLiteral("PID"), fieldBidNodeID()}) {
        const KDSFieldKind kind = schema.findFieldSchema(name).kind();
        if (kind != fkData && kind != fkKey)
            return stamps;
    }
    stamps.valid = true;
    stamps.rows = nodes.rowsStamp();
    stamps.types = nodes.fieldStamp(pfnNodeType);
    stamps.parents = nodes.fieldStamp(QStringLiteral("PID"));
    stamps.ids = nodes.fieldStamp(fieldBidNodeID());
    return stamps;
}

TKWObjectMemo<kdsp::TableData, NodeOrder, kdsp::TablePtr, kdsp::TableWeakPtr> &nodeOrders()
{
    static TKWObjectMemo<kdsp::TableData, NodeOrder, kdsp::TablePtr, kdsp::TableWeakPtr> memo;
    return memo;
}

} // namespace

TKWSyncJobResToBidContext::TKWSyncJobResToBidContext(const KDSModel &bid, int bidNodeId, const KDSModel &job,
                                                     const KDSRecord &jobResource, bool sortAfterInsert)
    : m_bidNodeId(bidNodeId)
    , m_sortAfterInsert(sortAfterInsert)
    , m_wholeJob(jobResource.isNull())
    , m_contract(false)
{
    m_bidResources = bid.findTable(dbnBusinessDB, ptnResource);
    initSyncFieldIndex(bid, job.findTable(dbnBusinessDB, ptnResource));
    if (m_wholeJob) {
        for (int i = 0; i < m_bidResources.recordCount(); ++i) {
            const KDSRecord resource = m_bidResources[i];
            m_rootCodeIndex.insert(PRXResourceUtils::getRootCode(resource.asString(fieldCode())), resource);
        }
    }
    m_bidNodeOrder = buildBidNodeOrder(bid);
    const KDSField htType = bid.findTable(pdnBusinessDB, ptnBidNode).findByID(bidNodeId).findField(pfnJL_HTType);
    m_contract = htType.isValid() && !htType.isNull() && htType.asInteger() == 0;
    m_jobResource = jobResource;
}

void TKWSyncJobResToBidContext::syncCurrentJobRes()
{
    if (!m_jobResource.isNull())
        syncOneJobRes();
}

void TKWSyncJobResToBidContext::initSyncFieldIndex(const KDSModel &bid, const KDSTable &jobResources)
{
    QStringList fields = mergeFields(bid);
    const KDSTableSchema bidSchema = m_bidResources.schema();
    const KDSTableSchema detailSchema = bidSchema.findFieldSchema(pfnResourceDetail).nestedSchema();
    PRXBidResUtils::dealRegionMergeResFields(bid, bidSchema, fields);
    PRXInitSyncFields schemas;
    schemas.initFields(bidSchema, jobResources.schema(), detailSchema);
    PRXBidResUtils::initFieldIndex(schemas, fields, m_fieldIndex);
    // what isSameBidRes weighs, known once per run instead of by name for every candidate: the pairs
    // of fields both sides have, the code aside (compared by its root, or found by it)
    m_htTypeIndex = bidSchema.indexOf(QStringLiteral("JL_ResHTType"));
    for (int i = 0; i < m_fieldIndex.bidIdx.size(); ++i) {
        const int bidIndex = m_fieldIndex.bidIdx.at(i);
        const int jobIndex = m_fieldIndex.jobIdx.at(i);
        if (bidIndex < 0 || jobIndex < 0 || sameName(bidSchema.field(bidIndex).name(), fieldCode()))
            continue;
        m_compared.append(qMakePair(bidIndex, jobIndex));
    }
}

bool TKWSyncJobResToBidContext::isSameBidRes(const KDSRecord &bidResource, const KDSRecord &jobResource, bool strict) const
{
    const KDSField htType = bidResource.fields(m_htTypeIndex);
    if (htType.isValid() && htType.asBoolean() != m_contract)
        return false;
    if (strict
        && !sameName(PRXResourceUtils::getRootCode(jobResource.asString(fieldCode())),
                     PRXResourceUtils::getRootCode(bidResource.asString(fieldCode()))))
        return false;
    for (const QPair<int, int> &pair : m_compared) {
        if (!PRXBidResUtils::sameFieldValue(bidResource.fields(pair.first), jobResource.fields(pair.second)))
            return false;
    }
    return true;
}

QList<KDSRecord> TKWSyncJobResToBidContext::candidatesFor(const QString &rootCode) const
{
    if (m_wholeJob)
        return m_rootCodeIndex.values(rootCode); // the most recently inserted first
    // the code comes from user data: it goes into the filter as a quoted text value, never as syntax
    const KDSRecordList matches = m_bidResources.createRecordList(fieldCode() + QStringLiteral(" = ") + KDSExprUtils::quotedText(rootCode));
    return QList<KDSRecord>(matches.records().begin(), matches.records().end());
}

KDSRecord TKWSyncJobResToBidContext::findBidRes()
{
    const KDSField stored = m_jobResource.findField(fieldBidResID());
    if (stored.isValid() && !stored.isNull()) {
        const KDSRecord bidResource = m_bidResources.findByID(stored.asInteger());
        if (!bidResource.isNull()) {
            if (isSameBidRes(bidResource, m_jobResource, true))
                return bidResource;
            removeJobDetail(bidResource);
        }
    }
    m_candidates = candidatesFor(PRXResourceUtils::getRootCode(m_jobResource.asString(fieldCode())));
    for (const KDSRecord &candidate : qAsConst(m_candidates)) {
        if (isSameBidRes(candidate, m_jobResource, false))
            return candidate;
    }
    return KDSRecord();
}

void TKWSyncJobResToBidContext::syncOneJobRes()
{
    m_detailRow = KDSRecord();
    KDSRecord bidResource = findBidRes();
    if (bidResource.isNull())
        bidResource = createBidRes();
    else
        updateBidRes(bidResource);
    m_jobResource.setValue(fieldBidResID(), bidResource.id());
    writePeriodData(m_jobResource, bidResource, m_bidNodeId);
}

KDSRecord TKWSyncJobResToBidContext::createBidRes()
{
    KDSRecord bidResource = m_bidResources.newRecord();
    for (int i = 0; i < m_fieldIndex.bidIdx.size(); ++i) {
        const int bidIndex = m_fieldIndex.bidIdx.at(i);
        const int jobIndex = m_fieldIndex.jobIdx.at(i);
        if (bidIndex < 0 || jobIndex < 0)
            continue;
        KDSField target = bidResource.fields(bidIndex);
        const KDSField source = m_jobResource.fields(jobIndex);
        if (sameName(target.name(), QStringLiteral("Spec")))
            target.setAsString(source.asString());
        else if (sameName(target.name(), fieldCode()))
            target.setAsString(PRXResourceUtils::getRootCode(source.asString()));
        else if (sameName(target.name(), QStringLiteral("SaveCostRatio")))
            target.setAsFloat(source.asFloat());
        else
            target.setValue(source.value());
    }
    for (const QString &name : {QStringLiteral("SWCID"), QStringLiteral("MixResTypeID"), QStringLiteral("IsPercentRes"),
                                QStringLiteral("IsDeltaRes")}) {
        KDSField target = bidResource.findField(name);
        const KDSField source = m_jobResource.findField(name);
        if (target.isValid() && source.isValid())
            target.setValue(source.value());
    }
    // the contract type is an optional field of older bid files: only set where it exists
    KDSField htType = bidResource.findField(QStringLiteral("JL_ResHTType"));
    if (htType.isValid())
        htType.setAsBoolean(m_contract);
    const bool ordered = m_sortAfterInsert && costTypeOrderHolds(m_bidResources);
    const quint64 rowsBefore = m_bidResources.rowsStamp();
    const quint64 keysBefore = ordered ? m_bidResources.fieldStamp(fieldCostTypeNo()) : 0;
    m_bidResources.append(bidResource);
    // the append alone changed the table (an insert sink may have changed more): the others are in order
    const bool orderedBefore = ordered && m_bidResources.rowsStamp() == rowsBefore + 1
                               && m_bidResources.fieldStamp(fieldCostTypeNo()) == keysBefore;
    if (m_wholeJob)
        m_rootCodeIndex.insert(PRXResourceUtils::getRootCode(bidResource.asString(fieldCode())), bidResource);
    if (m_sortAfterInsert)
        placeNewBidRes(bidResource, orderedBefore);
    appendBidResDetail(detailsOf(bidResource));
    return bidResource;
}

// The row of (BidNodeID = node) && (ResID = resource), found by its two key fields: a condition text
// per resource would be compiled once per resource, which cost a whole-job run a fifth of its time.
KDSRecord TKWSyncJobResToBidContext::findJobDetail(const KDSTable &details) const
{
    if (m_indexed)
        return m_ownRows.value(qMakePair(details.data().data<const void>(), m_jobResource.id()));
    return details.locate(fieldBidNodeID() + QLatin1Char(';') + fieldResID(), varArrayOf({m_bidNodeId, m_jobResource.id()}), 0);
}

void TKWSyncJobResToBidContext::updateBidRes(const KDSRecord &bidResource)
{
    KDSTable details = detailsOf(bidResource);
    KDSRecord row = findJobDetail(details);
    if (row.isNull()) {
        appendBidResDetail(details);
        return;
    }
    row.assign(m_jobResource);
    row.setTag(1);
    if (m_indexed) {
        touch(details);
        m_detailRow = row;
        m_mergedRows.append(row);
    }
}

void TKWSyncJobResToBidContext::appendBidResDetail(KDSTable details)
{
    KDSRecord row = details.newRecord();
    row.assign(m_jobResource);
    row.setValue(fieldBidNodeID(), m_bidNodeId);
    row.setValue(QStringLiteral("JL_BalanceStyle"), m_jobResource.findField(QStringLiteral("JL_BalanceStyle")).asInteger());
    m_jobResource.setValue(fieldBidResID(), details.ownerField().record().id());
    if (m_indexed) {
        // where the stable sort by bid-node order would put a row appended now
        touch(details);
        details.insert(orderedPosition(details), row);
        m_detailRow = row;
        m_mergedRows.append(row);
    } else {
        details.append(row);
    }
    details.setTag(1);
    if (m_sortAfterInsert)
        orderBidResDetails(details, m_bidNodeOrder);
}

void TKWSyncJobResToBidContext::removeJobDetail(const KDSRecord &bidResource)
{
    KDSTable details = detailsOf(bidResource);
    const KDSRecord row = findJobDetail(details);
    if (row.isNull())
        return;
    details.remove(row);
    if (details.recordCount() > 0) {
        if (m_sortAfterInsert)
            orderBidResDetails(details, m_bidNodeOrder);
        return;
    }
    if (m_wholeJob)
        m_rootCodeIndex.remove(PRXResourceUtils::getRootCode(bidResource.asString(fieldCode())), bidResource);
    removeBidRes(bidResource);
}

void TKWSyncJobResToBidContext::removeBidRes(const KDSRecord &bidResource)
{
    const bool ordered = costTypeOrderHolds(m_bidResources);
    const quint64 rowsBefore = m_bidResources.rowsStamp();
    m_bidResources.remove(bidResource);
    // the rows left stay in order
    if (ordered && m_bidResources.rowsStamp() == rowsBefore + 1)
        noteCostTypeOrder(m_bidResources);
}

TKWSyncJobResToBidContext::BidNodeOrder TKWSyncJobResToBidContext::buildBidNodeOrder(const KDSModel &bid)
{
    BidNodeOrder order;
    const KDSTable nodes = bid.findTable(pdnBusinessDB, ptnBidNode);
    if (nodes.isNull())
        return order;
    // Every merge asks for it, and a transfer's merges leave the nodes as they are: kept with the
    // stamps of the rows and of the three fields it reads, it is built again only after they changed.
    const NodeOrderStamps stamps = nodeOrderStamps(nodes);
    NodeOrder kept;
    if (stamps.valid && nodeOrders().find(nodes.data(), &kept) && kept.stamps == stamps)
        return kept.order;
    KDSView units = nodes.createStaticView(QStringLiteral("%1 in [%2,%3,%4]").arg(pfnNodeType, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")));
    units.sort(QStringLiteral("PID;BidNodeID"));
    for (int i = 0; i < units.count(); ++i)
        order.insert(units.record(i).asInteger(fieldBidNodeID()), i);
    if (stamps.valid)
        nodeOrders().put(nodes.data(), NodeOrder{stamps, order});
    return order;
}

void TKWSyncJobResToBidContext::orderBidResDetails(KDSTable details, const BidNodeOrder &order) const
{
    for (int i = 0; i < details.recordCount(); ++i) {
        KDSRecord row = details[i];
        if (row.tag() != PRXBidResUtils::c_nRemovedTag)
            row.setTag(order.value(row.asInteger(fieldBidNodeID()), 0));
    }
    details.sort(QStringLiteral("@Tag")); // stable: rows of nodes outside the order keep their places
    bool first = true;
    for (int i = 0; i < details.recordCount(); ++i) {
        KDSRecord row = details[i];
        const bool marked = row.tag() != PRXBidResUtils::c_nRemovedTag && first;
        if (marked)
            first = false;
        row.setValue(QStringLiteral("RowID"), marked ? 1 : 0);
    }
}

void TKWSyncJobResToBidContext::writePeriodData(const KDSRecord &jobResource, const KDSRecord &bidResource, int bidNodeId) const
{
    // the indexed road knows the row: the one the merge just wrote, as the locate would find it
    KDSRecord row = m_indexed ? m_detailRow
                              : detailsOf(bidResource).locate(fieldBidNodeID() + QLatin1Char(';') + fieldResID(),
                                                              varArrayOf({bidNodeId, jobResource.id()}));
    const KDSField periods = jobResource.findField(fieldPeriodDetail());
    if (!periods.isValid() || row.isNull() || !row.hasField(QStringLiteral("JL_PeriodData")))
        return;
    const KDSTable periodRows = periods.asTable();
    const KDSTableSchema schema = periodRows.schema();
    QString text;
    for (int r = 0; r < periodRows.recordCount(); ++r) {
        const KDSRecord period = periodRows[r];
        const QString id = QString::number(period.id());
        for (int f = 0; f < schema.fieldCount(); ++f) {
            const KDSField field = period.fields(f);
            text += id % QLatin1Char(',') % field.name() % QLatin1Char(';') % field.asString() % QLatin1Char('|');
        }
    }
    row.setValue(QStringLiteral("JL_PeriodData"), text);
}

void TKWSyncJobResToBidContext::useIndex(const QVector<KDSRecord> &ownRows)
{
    m_indexed = true;
    for (const KDSRecord &row : ownRows) {
        KDSRecord tagged = row;
        tagged.setTag(PRXBidResUtils::c_nRemovedTag);
        const KDSField resId = row.findField(fieldResID());
        if (!resId.isValid() || resId.isNull())
            continue;
        // the locate this replaces answers the first row of the node with the ResID
        const auto key = qMakePair(row.table().data().data<const void>(), resId.asInteger());
        if (!m_ownRows.contains(key))
            m_ownRows.insert(key, row);
    }
}

void TKWSyncJobResToBidContext::touch(const KDSTable &details)
{
    const void *key = details.data().data<const void>();
    if (m_touchedSet.contains(key))
        return;
    m_touchedSet.insert(key);
    m_touched.append(details);
    m_firstBefore.append(details.recordCount() > 0 ? details[0] : KDSRecord());
}

// As orderBidResDetails weighs a row: its node's place in the order, 0 for a node outside it.
int TKWSyncJobResToBidContext::orderKey(const KDSRecord &detail, int nodeIndex) const
{
    return m_bidNodeOrder.value(detail.fields(nodeIndex).asInteger(), 0);
}

int TKWSyncJobResToBidContext::orderedPosition(const KDSTable &details) const
{
    const int nodeIndex = details.schema().indexOf(fieldBidNodeID());
    const int key = m_bidNodeOrder.value(m_bidNodeId, 0);
    int low = 0;
    int high = details.recordCount();
    // units mostly merge in bid-node order, so the row mostly goes last: one look at the last row
    // then spares the search the reads of rows that a large bid no longer holds in the cache
    if (high == 0 || orderKey(details[high - 1], nodeIndex) <= key)
        return high;
    --high;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (orderKey(details[middle], nodeIndex) <= key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TKWSyncJobResToBidContext::removeUnmergedRows(const QVector<KDSRecord> &ownRows)
{
    for (const KDSRecord &row : ownRows) {
        KDSTable details = row.table();
        if (details.isNull() || row.tag() != PRXBidResUtils::c_nRemovedTag)
            continue;
        touch(details);
        details.remove(row);
        if (details.recordCount() == 0)
            removeBidRes(details.ownerField().record());
    }
}

void TKWSyncJobResToBidContext::renumberTouchedTables()
{
    const QString rowId = QStringLiteral("RowID");
    for (int i = 0; i < m_touched.size(); ++i) {
        const KDSTable details = m_touched.at(i);
        if (details.recordCount() == 0 || details.ownerField().record().table() != m_bidResources)
            continue;
        KDSRecord first = details[0];
        first.setValue(rowId, 1);
        KDSRecord before = m_firstBefore.at(i);
        if (!before.isNull() && before != first && before.table() == details)
            before.setValue(rowId, 0);
    }
    // the tag the full road's ordering gives every row it keeps: the node's place in the order
    const int ownTag = m_bidNodeOrder.value(m_bidNodeId, 0);
    for (const KDSRecord &row : qAsConst(m_mergedRows)) {
        const KDSTable details = row.table();
        if (details.isNull() || details.ownerField().record().table() != m_bidResources)
            continue;
        KDSRecord merged = row;
        merged.setTag(ownTag);
        if (details[0] != row)
            merged.setValue(rowId, 0);
    }
}

// The stable sort by CostTypeNo for a table whose other rows are in that order, with the new resource
// last: the new resource moves to where the sort puts it. Whether the others are in order is known
// when the table is as the merge left it after its own sort or move (orderedBefore); else one look at
// every key tells. Any other table, or a key the look cannot weigh as the sort does, gets the sort.
void TKWSyncJobResToBidContext::placeNewBidRes(const KDSRecord &bidResource, bool orderedBefore)
{
    const int keyIndex = m_bidResources.schema().indexOf(fieldCostTypeNo());
    const int last = m_bidResources.recordCount() - 1;
    if (!hasIntegerKey(m_bidResources) || last < 0 || m_bidResources[last] != bidResource) {
        m_bidResources.sort(fieldCostTypeNo());
        noteCostTypeOrder(m_bidResources);
        return;
    }
    // nulls first, then the numbers, as the sort weighs them
    const auto key = [&](int position) {
        const KDSField field = m_bidResources[position].fields(keyIndex);
        return field.isNull() ? std::numeric_limits<qint64>::min() : static_cast<qint64>(field.asInteger());
    };
    if (!orderedBefore) {
        qint64 previous = std::numeric_limits<qint64>::min();
        for (int i = 0; i < last; ++i) {
            const qint64 current = key(i);
            if (current < previous) {
                m_bidResources.sort(fieldCostTypeNo());
                noteCostTypeOrder(m_bidResources);
                return;
            }
            previous = current;
        }
    }
    const qint64 own = key(last);
    int low = 0;
    int high = last;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (key(middle) <= own)
            low = middle + 1;
        else
            high = middle;
    }
    if (low != last)
        m_bidResources.move(last, low);
    noteCostTypeOrder(m_bidResources);
}

void TKWSyncJobResToBidContext::noteCostTypeOrder(const KDSTable &bidResources)
{
    if (bidResources.isNull())
        return;
    if (!hasIntegerKey(bidResources)) {
        costTypeOrders().erase(bidResources.data());
        return;
    }
    costTypeOrders().put(bidResources.data(), {bidResources.rowsStamp(), bidResources.fieldStamp(fieldCostTypeNo())});
}

bool TKWSyncJobResToBidContext::costTypeOrderHolds(const KDSTable &bidResources)
{
    CostTypeOrder order;
    return !bidResources.isNull() && hasIntegerKey(bidResources) && costTypeOrders().find(bidResources.data(), &order)
           && order.rows == bidResources.rowsStamp() && order.keys == bidResources.fieldStamp(fieldCostTypeNo());
}
