#pragma once

#include "KDSRecord.h"
#include "kds_export.h"

#include <QList>
#include <QVector>

/// A row of a grid data source's tree: a record with the rows shown below it. Owned by its data
/// source (see KDSDataSource::rootRowNode).
class KDS_EXPORT KDSRowNode
{
public:
    ~KDSRowNode();
    KDSRowNode(const KDSRowNode &) = delete;
    KDSRowNode &operator=(const KDSRowNode &) = delete;

    /// Null for the root.
    KDSRecord record() const { return m_record; }
    /// Null for the root.
    KDSRowNode *parentNode() const { return m_parent; }
    int childCount() const { return m_children.size(); }
    KDSRowNode *child(int index) const { return m_children.value(index); }
    /// Every node below this one in display-tree order: each node before its children, children in
    /// the order of their view.
    QList<KDSRowNode *> allRowNodes() const;

private:
    friend class KDSDataSource;
    KDSRowNode(KDSRowNode *parent, const KDSRecord &record);

    KDSRowNode *m_parent;
    KDSRecord m_record;
    QVector<KDSRowNode *> m_children;
};
