#include "KDSRowNode.h"

KDSRowNode::KDSRowNode(KDSRowNode *parent, const KDSRecord &record) : m_parent(parent), m_record(record)
{
}

KDSRowNode::~KDSRowNode() = default;

QList<KDSRowNode *> KDSRowNode::allRowNodes() const
{
    // a walk with our own stack: a deep tree must not exhaust the call stack
    QList<KDSRowNode *> result;
    QVector<KDSRowNode *> pending;
    for (int i = m_children.size() - 1; i >= 0; --i)
        pending.append(m_children.at(i));
    while (!pending.isEmpty()) {
        KDSRowNode *node = pending.takeLast();
        result.append(node);
        for (int i = node->m_children.size() - 1; i >= 0; --i)
            pending.append(node->m_children.at(i));
    }
    return result;
}
