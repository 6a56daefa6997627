#pragma once

#include "KDSView.h"
#include "kds_export.h"

#include <QVector>

#include <memory>
#include <vector>

class KDSRowNode;

/// The rows a grid shows, as a tree: the records of its view nodes, each under its parent through the
/// table's self-reference (the field whose master table is the table itself, such as PID). Rows whose
/// parent is not in the view are top-level rows; siblings keep the view's order.
class KDS_EXPORT KDSDataSource
{
public:
    KDSDataSource();
    ~KDSDataSource();
    KDSDataSource(const KDSDataSource &) = delete;
    KDSDataSource &operator=(const KDSDataSource &) = delete;

    bool isActive() const { return m_active; }
    /// Activating builds the row tree from the view nodes as they are now; deactivating drops it.
    void setActive(bool active);
    /// Adds a view whose rows follow those of the views added before; rebuilds the tree while active.
    void addViewNode(const KDSView &view);
    int viewNodeCount() const { return m_views.size(); }
    KDSView viewNode(int index) const { return m_views.value(index); }
    /// The root of the row tree, which has no record; without children while inactive. The nodes
    /// below it belong to the data source and live until the tree is built again.
    KDSRowNode *rootRowNode() const { return m_root.get(); }

private:
    void rebuild();
    void addRows(const KDSView &view);
    KDSRowNode *newNode(KDSRowNode *parent, const KDSRecord &record);

    bool m_active = false;
    QVector<KDSView> m_views;
    std::unique_ptr<KDSRowNode> m_root;
    std::vector<std::unique_ptr<KDSRowNode>> m_nodes;  // kept flat, so that a deep tree is freed without recursion
};
