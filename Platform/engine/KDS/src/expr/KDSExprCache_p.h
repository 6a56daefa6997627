#pragma once

#include "KDSExprNode_p.h"

#include <QHash>
#include <QSharedPointer>

#include <mutex>

namespace kdsp {

struct TableSchemaData;

/// The compiled expressions of one table schema, by text and mode. Compiling resolves field names to
/// positions, so a compiled expression fits exactly one schema; it is dropped when the schema gains a
/// field. Shared by every thread that uses the schema, hence the lock (taken once per compile, not
/// once per record).
class ExprCache
{
public:
    /// Compiles the whole text, or answers the cached result. In condition mode a bad text throws
    /// KDSException (and nothing is kept); in field-value mode it gives an entry without a root.
    static QSharedPointer<const CompiledExpr> compile(const TableSchemaData &schema, const QString &text, ExprMode mode);
    /// Compiles the part [start, end) of a text (an aggregate's condition); positions stay those of
    /// the whole text.
    static QSharedPointer<const CompiledExpr> compile(const TableSchemaData &schema, const QString &text,
                                                      int start, int end, ExprMode mode);

private:
    struct Key
    {
        QString text;
        int start;
        int end;
        ExprMode mode;
        bool operator==(const Key &other) const
        {
            return start == other.start && end == other.end && mode == other.mode && text == other.text;
        }
    };
    friend uint qHash(const Key &key, uint seed) { return qHash(key.text, seed) ^ uint(key.start * 31 + key.end) ^ uint(key.mode); }

    static constexpr int c_maxEntries = 2048;

    std::mutex m_mutex;
    QHash<Key, QSharedPointer<const CompiledExpr>> m_entries;
    int m_fieldCount = 0;
};

} // namespace kdsp
