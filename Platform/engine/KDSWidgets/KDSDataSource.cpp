/*
 * Turns flat views into one tree of row nodes under a root that lives as long as the data source.
 * Each rebuild drops the old nodes and adds the views in turn; addRows finds parents through the
 * self-reference, then places each row once, top-level rows first. m_nodes owns the nodes while
 * the child lists only point to them, so node pointers held outside end with each rebuild.
 */
#include "KDSDataSource.h"

#include "KDSField.h"
#include "KDSRowNode.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QHash>

namespace {

// The field of the table that refers to the table's own records; -1 when there is none.
int selfReference(const KDSTable &table)
{
    // The first matching field wins. Its master table may be given by full or by short name, in
    // either case.
    const KDSTableSchema schema = table.schema();
    for (int i = 0; i < schema.fieldCount(); ++i) {
        const QString master = schema.field(i).masterTable();
        if (!master.isEmpty() && (master.compare(table.fullName(), Qt::CaseInsensitive) == 0
                                  || master.compare(table.name(), Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

} // namespace

KDSDataSource::KDSDataSource() : m_root(new KDSRowNode(nullptr, KDSRecord()))
{
}

// Defined here because destroying the nodes needs the complete KDSRowNode.
KDSDataSource::~KDSDataSource() = default;

void KDSDataSource::setActive(bool active)
{
    // Setting true again is not skipped; it rebuilds from the current records.
    m_active = active;
    rebuild();
}

void KDSDataSource::addViewNode(const KDSView &view)
{
    m_views.append(view);
    if (m_active)
        rebuild();
}

KDSRowNode *KDSDataSource::newNode(KDSRowNode *parent, const KDSRecord &record)
{
    // Growth of m_nodes moves the owning pointers, not the nodes, so the plain pointers in the
    // child lists stay valid.
    m_nodes.push_back(std::unique_ptr<KDSRowNode>(new KDSRowNode(parent, record)));
    KDSRowNode *node = m_nodes.back().get();
    parent->m_children.append(node);
    return node;
}

void KDSDataSource::rebuild()
{
    // The child list is emptied before its nodes are freed, so it does not point to deleted nodes.
    m_root->m_children.clear();
    m_nodes.clear();
    if (!m_active)
        return;
    for (const KDSView &view : qAsConst(m_views))
        addRows(view);
}

void KDSDataSource::addRows(const KDSView &view)
{
    const int count = view.count();
    const int link = selfReference(view.table());
    QHash<int, int> positionById;
    // Positions are per view, so a parent found only in another view does not count. If an id
    // occurs twice, the later position wins.
    for (int i = 0; i < count; ++i)
        positionById.insert(view.record(i).id(), i);
    QVector<QVector<int>> children(count);
    QVector<int> roots;
    for (int i = 0; i < count; ++i) {
        const KDSRecord record = view.record(i);
        const KDSField parent = link >= 0 ? record.fields(link) : KDSField();
        const int parentPosition = parent.isValid() && !parent.isNull()
            ? positionById.value(parent.asInteger(), -1) : -1;
        // A row that names itself as parent becomes top-level.
        if (parentPosition < 0 || parentPosition == i)
            roots.append(i);
        else
            children[parentPosition].append(i);
    }
    QVector<bool> placed(count, false);
    // Walks down with its own stack instead of recursion, so a deep tree cannot exhaust the call
    // stack.
    auto placeTree = [&](int top) {
        QVector<QPair<int, KDSRowNode *>> pending{{top, m_root.get()}};
        while (!pending.isEmpty()) {
            const QPair<int, KDSRowNode *> item = pending.takeLast();
            // A loop of parents leads back to a row already placed; without this check the walk
            // would not end.
            if (placed.at(item.first))
                continue;
            placed[item.first] = true;
            KDSRowNode *node = newNode(item.second, view.record(item.first));
            const QVector<int> &below = children.at(item.first);
            // Pushed in reverse because the last one is taken first. If row 0 has children 1 and
            // 2, then 2 and 1 are pushed and 1 is placed first.
            for (int k = below.size() - 1; k >= 0; --k)
                pending.append({below.at(k), node});
        }
    };
    for (int top : qAsConst(roots))
        placeTree(top);
    // rows on a loop of parents reach no top-level row; they become top-level rows themselves
    for (int i = 0; i < count; ++i) {
        // If rows 0 and 1 name each other, 0 becomes top-level with 1 below it, and 1 is then
        // skipped as placed.
        if (!placed.at(i))
            placeTree(i);
    }
}
