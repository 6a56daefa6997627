/*
 * Builds the cost table of a measurement bid: bid nodes in tree order, then a blank row, a grand
 * total, contract subtotals where they apply, and outline numbers. The service finds the table's
 * model file and grid schema, asking the product plug-in first, and fills the model inside one
 * update bracket. The filling is done by a builder that lives for one call and holds what its
 * steps share: the child index, the target table and the next free row id. Their order matters,
 * because added rows need ids above the scanned nodes and numbering needs final row positions.
 */
#include "TKWBidCostService.h"

#include "IPRXBidInfo.h"
#include "ITKWBidProjectService.h"
#include "ITKWBidProjectServicePlugin.h"
#include "IPRXContextService.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXCostItemArrayUtils.h"
#include "PRXDebugLogUtils.h"
#include "PRXException.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "VNOFileUtils.h"
#include "VNOStrUtils.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

const QString c_sRowKind = QStringLiteral("RowKind");
const QString c_sNodeName = QStringLiteral("NodeName");
const QString c_sSeqNum = QStringLiteral("SeqNum");
const QString c_sValue = QStringLiteral("Value");
const QString c_sCostDetail = QStringLiteral("CostDetail");
const QString c_sContractCostDetail = QStringLiteral("ContractCostDetail");
const QString c_sPeriodDetail = QStringLiteral("JL_CalcPeriodDataDetail");
const QString c_sPeriodData = QStringLiteral("JL_PeriodData");
const QString c_sContractCostList = QStringLiteral("ContractCostList");
const QString c_sBidCostFile = QStringLiteral("Bid\\JL_BidCost.KDS");

// Stored in each built row's RowKind field: real nodes, subtotals and the total, and the blank
// separator. Numbering of the first level tests for rkNode, which keeps the added rows out of the
// count.
enum RowKind { rkNode = 1, rkSum = 2, rkSpacer = 3 };

// Gives an empty text when there is no project service or no context, so the callers can build
// their paths without checking first.
QString regionText(IPRXBidProjectService *projectService, bool second)
{
    IPRXContextService *context = projectService ? projectService->getContextService() : nullptr;
    if (!context)
        return QString();
    return second ? context->getRegionSecondText() : context->getRegionName();
}

// One build of the table.
class BidCostBuilder
{
public:
    // Throws when the cost model lacks its table. buildBidCostTable constructs the builder before
    // it opens the update bracket, so nothing has to be cancelled then. A null bid node leaves
    // m_nodes null, which run takes as a table without rows.
    BidCostBuilder(const KDSRecord &bidNode, const KDSModel &bidModel, const KDSModel &costModel,
                   ITKWBidProjectServicePlugin *plugin)
        : m_bidNode(bidNode)
        , m_bidModel(bidModel)
        , m_costs(costModel.findTable(dbnBusinessDB, ptnBidCost))
        , m_costModel(costModel)
        , m_plugin(plugin)
    {
        if (m_costs.isNull())
            throw PRXException(QStringLiteral("The bid cost model has no table %1").arg(ptnBidCost), -1);
        m_nodes = bidNode.isNull() ? KDSTable() : bidNode.table();
    }

    // Must run once per builder, since the child index and the id counter are not reset. Rows of
    // an earlier build are cleared first, so building into the same model again does not double
    // them.
    void run()
    {
        m_costs.clear();
        // Done before the null check, so the model carries the bid's options even when there is no
        // node to list.
        copyOptions();
        if (m_nodes.isNull())
            return;
        indexNodes();
        walk();
        if (m_costs.recordCount() > 0) {
            // The plug-in sees the plain node rows, before the spacer, total, subtotals and
            // numbers exist. Node rows it adds directly under the root are therefore numbered with
            // the others.
            if (m_plugin)
                m_plugin->dealBidCostTable(m_costs, m_bidNode);
            // The plug-in may have added rows with ids of its own. If the nodes end at 40 and it
            // added a row 45, the next added id moves from 41 to 46.
            m_nextAddedID = std::max(m_nextAddedID, maxRowID() + 1);
            const int rootID = m_costs.record(0).id();
            KDSRecord spacer = newAddedRow(rootID, rkSpacer);
            m_costs.append(spacer);
            KDSRecord total = m_costs.newRecord();
            // The total is a copy of the first row and is not summed from the rows below it, so
            // the subtotals inserted later cannot count twice. The copy brings the first row's id
            // along, hence the new id and the parent set right after.
            total.assign(m_costs.record(0));
            total.setID(nextAddedID());
            total.setValue(pfnPID, rootID);
            total.setValue(c_sRowKind, int(rkSum));
            total.setValue(c_sNodeName, QStringLiteral("合计"));
            m_costs.append(total);
            // Comes after the spacer and the total, because the place of the second subtotal is
            // counted back from these two closing rows. Numbering follows last, as it works with
            // row positions that an insert would shift.
            addContractSubtotals(rootID);
            number(rootID);
        }
    }

private:
    // Copies the first option record of the bid over that of the cost model. When either side has
    // no table or no record, the cost model keeps the options it was loaded with.
    void copyOptions()
    {
        const KDSTable target = m_costModel.findTable(dbnBusinessDB, ptnJL_Option);
        const KDSTable source = m_bidModel.isNull() ? KDSTable() : m_bidModel.findTable(dbnBusinessDB, ptnJL_Option);
        if (!target.isNull() && !source.isNull() && target.recordCount() > 0 && source.recordCount() > 0)
            target.record(0).assign(source.record(0));
    }

    // The children of every node in stored order, found once (a detailRecords call per node would scan
    // the table once per node). The link is the field whose master is the table itself, as for
    // KDSRecord::detailRecords with an empty link.
    void indexNodes()
    {
        const KDSTableSchema schema = m_nodes.schema();
        int link = -1;
        for (int i = 0; i < schema.fieldCount() && link < 0; ++i) {
            if (schema.field(i).masterTable().compare(m_nodes.fullName(), Qt::CaseInsensitive) == 0)
                link = i;
        }
        int maxID = 0;
        for (int i = 0; i < m_nodes.recordCount(); ++i) {
            const KDSRecord node = m_nodes.record(i);
            maxID = std::max(maxID, node.id());
            // Without a link field the scan still goes on for the highest id; the index stays
            // empty and the walk then yields the start node alone.
            if (link < 0)
                continue;
            const KDSField parent = node.fields(link);
            if (!parent.isNull())
                m_children[parent.asInteger()].append(node);
        }
        // Rows without a node behind them start above the highest id in the whole node table, not
        // just in the subtree, so a lookup by id cannot take an added row for a node.
        m_nextAddedID = maxID + 1;
    }

    // Pre-order: the node, then the subtrees of its children; the first whole-project part moves to
    // the front of the node's own children only. A node met twice (a loop of PIDs) is walked once.
    void walk()
    {
        QSet<int> visited;
        visited.insert(m_bidNode.id());
        addNodeRow(m_bidNode);
        QVector<KDSRecord> first = m_children.value(m_bidNode.id());
        const auto part = std::find_if(first.begin(), first.end(),
                                       [](const KDSRecord &node) { return node.asInteger(pfnNodeType) == 3; });
        // Rotating keeps the order of the other children: A, B, P, C with P as the whole-project
        // part becomes P, A, B, C.
        if (part != first.end())
            std::rotate(first.begin(), part, part + 1);
        QVector<KDSRecord> stack;
        // Pushed in reverse because the stack gives back its last entry first; the children thus
        // come out in stored order, each followed by its own subtree.
        for (auto it = first.crbegin(); it != first.crend(); ++it)
            stack.append(*it);
        while (!stack.isEmpty()) {
            const KDSRecord node = stack.takeLast();
            if (visited.contains(node.id()))
                continue;
            visited.insert(node.id());
            addNodeRow(node);
            const QVector<KDSRecord> children = m_children.value(node.id());
            for (auto it = children.crbegin(); it != children.crend(); ++it)
                stack.append(*it);
        }
    }

    void addNodeRow(const KDSRecord &node)
    {
        const int nodeType = node.asInteger(pfnNodeType);
        // Nodes of type 4 get no row, but walk still goes through their children, which can have
        // rows of their own.
        if (nodeType == 4)
            return;
        // The subtotals later look rows up by node id, so the row has to carry the id of its node.
        // The detail tables are filled before the append, and the fixed name for type 3 is set
        // after the copy, which would otherwise overwrite it.
        KDSRecord row = m_costs.newRecord();
        PRXShareKDSUtils::assignRecordOnlyValue(node, row, false, false, true);
        row.setValue(c_sRowKind, int(rkNode));
        addPeriodDetails(node, row);
        addContractCostItems(node, row);
        if (nodeType == 3)
            row.setValue(c_sNodeName, QStringLiteral("整体部分"));
        try {
            m_costs.append(row);
        } catch (const KDSException &e) {
            // a node the table cannot take is left out; the rest of the table still helps the user
            PRXDebugLogUtils::getInstance()->writeLog(e.getMessage(), __FILE__,
                                                      QStringLiteral("TKWBidCostService::buildBidCostTable"), __LINE__);
        }
    }

    // Items "key;value" closed by "|"; an item without exactly one ";" gives a row from two empty texts.
    static void addPeriodDetails(const KDSRecord &node, const KDSRecord &row)
    {
        const KDSField periods = node.findField(c_sPeriodDetail);
        const KDSTable periodRows = periods.isValid() ? periods.asTable() : KDSTable();
        KDSTable details = row.field(c_sCostDetail).asTable();
        // The id runs on across the periods, since the details of all periods land in one table.
        // For example, "3;12.5|4;7|" gives detail 1 with key 3 and value 12.5 and detail 2 with
        // key 4 and value 7; the empty piece after the last bar is skipped.
        int id = 0;
        for (int i = 0; !periodRows.isNull() && i < periodRows.recordCount(); ++i) {
            const KDSRecord period = periodRows.record(i);
            const QStringList items = period.asString(c_sPeriodData).split(QLatin1Char('|'));
            for (const QString &item : items) {
                if (item.isEmpty())
                    continue;
                const QStringList parts = item.split(QLatin1Char(';'));
                const QString key = parts.size() == 2 ? parts.at(0) : QString();
                const QString value = parts.size() == 2 ? parts.at(1) : QString();
                KDSRecord detail = details.newRecord();
                detail.setID(++id);
                detail.setValue(pfnJL_Period, period.id());
                detail.setValue(pfnJL_Key, strToInt(key));
                detail.setValue(c_sValue, strToFloat(value));
                details.append(detail);
            }
        }
    }

    static void addContractCostItems(const KDSRecord &node, const KDSRecord &row)
    {
        if (!node.hasField(c_sContractCostList))
            return;
        const QList<KeyValueItem> items = PRXCostItemArrayUtils::bytesToCostItemArr(node.field(c_sContractCostList).asBytes());
        KDSTable details = row.field(c_sContractCostDetail).asTable();
        for (const KeyValueItem &item : items) {
            KDSRecord detail = details.newRecord();
            // The cost item's key itself serves as the detail's id, unlike the period details,
            // which are counted and keep their key in a field.
            detail.setID(item.key);
            detail.setValue(c_sValue, item.value);
            details.append(detail);
        }
    }

    int maxRowID() const
    {
        int maxID = 0;
        for (int i = 0; i < m_costs.recordCount(); ++i)
            maxID = std::max(maxID, m_costs.record(i).id());
        return maxID;
    }

    int nextAddedID() { return m_nextAddedID++; }

    KDSRecord newAddedRow(int rootID, RowKind kind, const QString &name = QString())
    {
        KDSRecord row = m_costs.newRecord();
        row.setID(nextAddedID());
        row.setValue(pfnPID, rootID);
        row.setValue(c_sRowKind, int(kind));
        if (!name.isEmpty())
            row.setValue(c_sNodeName, name);
        return row;
    }

    // Splits the direct children into those inside the contract (JL_HTType 0) and those outside
    // it. Subtotals are added just for a start node of type 0 or 3 that has children on both
    // sides; with one side empty a subtotal would merely repeat the total.
    void addContractSubtotals(int rootID)
    {
        const int nodeType = m_bidNode.asInteger(pfnNodeType);
        if (!m_bidNode.hasField(pfnJL_HTType) || (nodeType != 0 && nodeType != 3))
            return;
        const QString id = QString::number(m_bidNode.id());
        const KDSRecordList inside = m_nodes.createRecordList(QStringLiteral("(PID = %1) and (JL_HTType = 0)").arg(id));
        const KDSRecordList outside = m_nodes.createRecordList(QStringLiteral("(PID = %1) and (JL_HTType <> 0)").arg(id));
        if (inside.count() == 0 || outside.count() == 0)
            return;
        // from row 1: row 0 is the node itself, and a subtotal before it would take its place as the
        // parent every other row points at
        int position = -1;
        for (int i = 1; i < m_costs.recordCount() && position < 0; ++i) {
            // The spacer, the total and other rows without a node find nothing here and are passed
            // over.
            const KDSRecord node = m_nodes.findByID(m_costs.record(i).id());
            if (!node.isNull() && node.asInteger(pfnJL_HTType) != 0)
                position = i;
        }
        if (position < 0)
            return;
        KDSRecord insideSum = newAddedRow(rootID, rkSum, QStringLiteral("合同内小计"));
        // Inserted before it is summed, so that sumInto writes into the row already standing in
        // the table.
        m_costs.insert(position, insideSum);
        sumInto(insideSum, inside);
        KDSRecord outsideSum = newAddedRow(rootID, rkSum, QStringLiteral("合同外小计"));
        // The count already includes the first subtotal. With a root and children A (inside) and B
        // (outside), the rows are now root, A, subtotal, B, spacer, total: min(6 - 2, 3 + 1) = 4,
        // just before the spacer. For a start node deeper in the tree the first term is the
        // smaller one; with rows added by the plug-in the second can be, which places the subtotal
        // ahead of the table's end.
        m_costs.insert(std::min(m_costs.recordCount() - 2, m_nodes.recordCount() + 1), outsideSum);
        sumInto(outsideSum, outside);
    }

    // Adds up the rows of the given nodes, without their descendants. Details are merged by period
    // and key: (1, 2) with 10 and (1, 2) with 5 become one detail of 15, while (2, 2) stays
    // separate.
    void sumInto(const KDSRecord &sum, const KDSRecordList &nodes)
    {
        KDSTable sumDetails = sum.field(c_sCostDetail).asTable();
        QHash<QPair<int, int>, KDSRecord> byPeriodKey;
        int nextDetailID = 1;
        double amount = sum.asFloat(pfnJL_ContractAmount);
        for (int i = 0; i < nodes.count(); ++i) {
            const KDSRecord row = m_costs.findByID(nodes.record(i).id());
            // A node may have no row, because its type is left out or the table refused it.
            if (row.isNull())
                continue;
            // The plug-in's answer decides about the contract amount alone; the period details
            // below are merged either way.
            bool isSum = true;
            if (m_plugin)
                m_plugin->doQueryIsSumContractAmount(row, isSum);
            if (isSum)
                amount += row.asFloat(pfnJL_ContractAmount);
            KDSTable details = row.field(c_sCostDetail).asTable();
            for (int j = 0; j < details.recordCount(); ++j) {
                const KDSRecord detail = details.record(j);
                const QPair<int, int> key(detail.asInteger(pfnJL_Period), detail.asInteger(pfnJL_Key));
                const auto found = byPeriodKey.constFind(key);
                if (found != byPeriodKey.constEnd()) {
                    KDSRecord target = found.value();
                    target.setValue(c_sValue, target.asFloat(c_sValue) + detail.asFloat(c_sValue));
                    continue;
                }
                KDSRecord copy = sumDetails.newRecord();
                copy.assign(detail);
                // Details of different rows can share ids, so the copies are counted anew within
                // the subtotal.
                copy.setID(nextDetailID++);
                sumDetails.append(copy);
                byPeriodKey.insert(key, copy);
            }
        }
        // A second handle to the same record, needed because the parameter is const; the amount is
        // written into the subtotal row itself.
        KDSRecord target = sum;
        target.setValue(pfnJL_ContractAmount, amount);
    }

    // The first level counts the node rows under the root; each lower level numbers a row's children
    // (found once, by parent id) after the row's own number. A row without a number gives its
    // children none.
    void number(int rootID)
    {
        // Holds row positions, not ids, so no row may be inserted or removed until numbering ends.
        QHash<int, QVector<int>> childPositions;
        for (int i = 0; i < m_costs.recordCount(); ++i) {
            const KDSRecord row = m_costs.record(i);
            if (!row.isNull(pfnPID))
                childPositions[row.asInteger(pfnPID)].append(i);
        }
        int n = 1;
        for (int i = 0; i < m_costs.recordCount(); ++i) {
            KDSRecord row = m_costs.record(i);
            if (!row.isNull(pfnPID) && row.asInteger(pfnPID) == rootID && row.id() != rootID
                && row.asInteger(c_sRowKind) == rkNode)
                row.setValue(c_sSeqNum, QString::number(n++));
        }
        // Starts after the first row, whose children were numbered above. Rows stand in pre-order,
        // so a parent has its number before its children are reached: the second first-level row
        // is 2, its children are 2.1 and 2.2, and the first child of 2.1 is 2.1.1.
        for (int i = 1; i < m_costs.recordCount(); ++i) {
            const KDSRecord parent = m_costs.record(i);
            const QString parentNumber = parent.asString(c_sSeqNum);
            if (parentNumber.isEmpty())
                continue;
            const QVector<int> positions = childPositions.value(parent.id());
            int k = 1;
            for (int position : positions) {
                if (position < i)
                    continue;
                KDSRecord child = m_costs.record(position);
                child.setValue(c_sSeqNum, QString(parentNumber + QStringLiteral(".%1").arg(k++)));
            }
        }
    }

    KDSRecord m_bidNode;
    KDSModel m_bidModel;
    KDSTable m_costs;
    KDSModel m_costModel;
    ITKWBidProjectServicePlugin *m_plugin;
    KDSTable m_nodes;
    QHash<int, QVector<KDSRecord>> m_children;
    int m_nextAddedID = 1;
};

} // namespace

// The cast gives null when the project service is not the product's own; the plug-in is then
// treated as absent and the default files and plain rows are used. It has to be dynamic, since the
// interface is a virtual base.
TKWBidCostService::TKWBidCostService(IPRXBidProjectService *projectService)
    : PRXBidCostService(projectService)
    , m_tkwBidProjectService(dynamic_cast<ITKWBidProjectService *>(projectService))
{
}

TKWBidCostService::~TKWBidCostService() = default;

// Tries the plug-in's file, then the region's, then the core one. The core path is the last resort
// and is handed to the loader without an existence check.
KDSModel TKWBidCostService::loadBidCostModel()
{
    QString path;
    if (ITKWBidProjectServicePlugin *plugin = m_tkwBidProjectService ? m_tkwBidProjectService->getTKWServicePlugin() : nullptr)
        plugin->doGetRegionKDSFileByKey(path, QStringLiteral("TKWBidCost"));
    if (!fileExists(path)) {
        IPRXBidProjectService *projectService = getBidProjectService();
        path = joinPath(PRXInstallPathUtils::getYFMRegionKDSPath(regionText(projectService, false), regionText(projectService, true)),
                        c_sBidCostFile);
    }
    if (!fileExists(path))
        path = joinPath(PRXInstallPathUtils::getYFMCorePath(), QStringLiteral("KDSFiles/") + c_sBidCostFile);
    return PRXShareKDSUtils::loadKDSModel(path, true, false, false, false);
}

QString TKWBidCostService::getBidCostSchemaFile()
{
    IPRXBidProjectService *projectService = getBidProjectService();
    ITKWBidProjectServicePlugin *plugin = m_tkwBidProjectService ? m_tkwBidProjectService->getTKWServicePlugin() : nullptr;
    IPRXBidInfo *bidInfo = projectService ? projectService->getBidInfo() : nullptr;
    const QString name = plugin ? plugin->getBidCostSchemaFileName(getBidNodeRecord(), bidInfo ? bidInfo->getBidSubType() : 0)
                                : QString();
    const QString path = joinPath(PRXInstallPathUtils::getYFMRegionPath(regionText(projectService, false), regionText(projectService, true)),
                                  name);
    // The name is tested on its own because, with no name given, the path would not denote a file
    // the plug-in chose. A missing region file falls back to the core schema too.
    if (!name.isEmpty() && fileExists(path))
        return path;
    return joinPath(PRXInstallPathUtils::getYFMCoreKDFPath(), QStringLiteral("Bid\\JL_BidCost.KDF"));
}

void TKWBidCostService::buildBidCostTable(KDSRecord bidNode, KDSModel bidCostModel)
{
    IPRXBidProjectService *projectService = getBidProjectService();
    // Without a project service the node's own model supplies the options.
    const KDSModel bidModel = projectService ? projectService->getProjModel() : bidNode.model();
    ITKWBidProjectServicePlugin *plugin = m_tkwBidProjectService ? m_tkwBidProjectService->getTKWServicePlugin() : nullptr;
    BidCostBuilder builder(bidNode, bidModel, bidCostModel, plugin);
    bidCostModel.beginUpdate();
    try {
        builder.run();
    } catch (...) {
        // Cancels the bracket before passing the exception on unchanged, so that a failed build
        // does not leave the model in an open update.
        bidCostModel.cancelUpdate();
        throw;
    }
    bidCostModel.endUpdate();
}
