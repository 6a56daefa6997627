#pragma once

// Hash indexes for equality lookups: locate, an equality term of a filter or condition, and
// KDSIndexFile::lookup. A table builds the index of a field on the first lookup that needs it, whether
// or not its schema declares one. A row appended, inserted, removed or moved is filed into (or taken
// out of, or moved within) the indexes the table has built; a sort, a clear and every write of the
// field drop them, so that no lookup answers an older state. The index keys each row by its value as
// the "=" of the expression language sees it (docs/engine.md), so that it finds exactly the rows a pass
// over the table would find, in table order. Where a comparison is not a plain equality of stored
// values (an expression field, a null expression, a nested table) the lookup says so and the caller
// scans.
//
// The indexes hold rows, not positions: a row put in or taken out in the middle of a large table would
// otherwise move every later position. Table order is told by an order label each row carries
// (RecordData::orderLabel), rising along the table while the table has an index: a row put in between
// two others takes a label between theirs, and where there is no room the labels of a few neighbours
// are spread again (the window doubles until its labels leave gaps wide enough), so that a change
// costs what the rows of its key cost, not what the table holds. While the table has no index the
// labels are not kept; the first index to be built labels every row.
//
// Threads: a model is changed by one thread at a time, but a read-only model may be read by several
// (the wizard configuration, by the conversion workers). Building and finding an index therefore
// takes the table's lock; a built index is read outside the lock and not changed while anyone but the
// table holds it: a row change updates an index in place only when the table's reference is the only
// one (every other is taken under the lock, so no lookup can be walking it), and drops it otherwise.
// Labels are written under the lock by the build that finds no index (so no lookup reads them then)
// and by row changes, which no reader meets.

#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>

namespace kdsp {

struct ExprValue;
struct RecordData;
struct TableData;

/// The rows of one field by value (KDSTableIndex.cpp). Changed only while the table alone holds it.
struct FieldIndex;

/// The indexes one table has built, with the lock that guards them.
class TableIndexes
{
public:
    /// How a field's rows are keyed: by their values, or (only their texts) by the number each reads as.
    enum Space : unsigned char { Values = 0, NumericTexts = 1 };

    TableIndexes() = default;
    TableIndexes(const TableIndexes &) = delete;
    TableIndexes &operator=(const TableIndexes &) = delete;

    /// A row appended at the end of the table calls this: the indexes file it instead of starting afresh.
    void rowAppended(const TableData &table)
    {
        if (m_any.load(std::memory_order_relaxed))
            extend(table);
    }
    /// A row put into the table at the position calls this, once it is there (at the end: as an append).
    void rowInserted(const TableData &table, int position)
    {
        if (m_any.load(std::memory_order_relaxed))
            insert(table, position);
    }
    /// A row taken out of the table from the position calls this, once it is out.
    void rowRemoved(const TableData &table, const RecordData &row, int position)
    {
        if (m_any.load(std::memory_order_relaxed))
            remove(table, row, position);
    }
    /// A row moved to the position calls this, once it is there.
    void rowMoved(const TableData &table, int position)
    {
        if (m_any.load(std::memory_order_relaxed))
            move(table, position);
    }
    /// The row's position found by its order label, while the table keeps labels; -1 otherwise.
    int positionOf(const TableData &table, const RecordData &row) const;
    /// Every other change of the table's rows (which rows, or their order) calls this.
    void dropAll()
    {
        if (m_any.load(std::memory_order_relaxed))
            drop(-1);
    }
    /// Every write of a field's stored content calls this.
    void dropField(int field)
    {
        if (m_any.load(std::memory_order_relaxed))
            drop(field);
    }

    /// The index of the field over the table's rows, built when the table has none that is current.
    std::shared_ptr<const FieldIndex> get(const TableData &table, int field, Space space);

private:
    struct Kept
    {
        std::shared_ptr<FieldIndex> index;
        int unread = 0;        // the row changes in the middle it took in since the last lookup that read it
        int unreadAppends = 0; // the appends it took in since then
    };

    void drop(int field);
    void extend(const TableData &table);
    void insert(const TableData &table, int position);
    void remove(const TableData &table, const RecordData &row, int position);
    void move(const TableData &table, int position);

    std::mutex m_mutex;
    QHash<int, Kept> m_fields;      // by field * 2 + space; guarded by m_mutex
    // whether m_fields holds anything, and so whether the rows' order labels are kept; set with release
    // after a build labelled the rows, so that a reader who sees it sees the labels
    std::atomic<bool> m_any{false};
};

/// The rows of one equality lookup, walked in table order.
class EqualRows
{
public:
    /// How many rows the lookup found (those before `from` included).
    int count() const;
    /// The next row found, at or after the position the lookup started from; null after the last.
    RecordData *next(const TableData &table);

private:
    friend bool findEqualRows(const TableData &, int, const ExprValue &, int, EqualRows *);
    struct Chain
    {
        std::shared_ptr<const FieldIndex> index;
        int at = -1; // a slot of the index
        int count = 0;
    };
    void add(const std::shared_ptr<const FieldIndex> &index, int first, int count);

    Chain m_chains[2];        // at most two disjoint chains: one of texts, one of numbers
    int m_chainCount = 0;
    RecordData *m_single = nullptr; // a lookup by the primary key: the one row with the id
    int m_from = 0;
    quint32 m_fromLabel = 0; // the order label of the row at m_from: rows labelled below it come before
};

/// The rows at or after position `from` whose field equals the value as "=" compares them (a null
/// value equals nothing). Answers false when the field or the value needs a comparison row by row.
bool findEqualRows(const TableData &table, int field, const ExprValue &value, int from, EqualRows *rows);

/// Builds the index findEqualRows reads for the field's values (texts, numbers and booleans), unless
/// one is current, so that the next lookup finds it made. Answers false where findEqualRows keeps no
/// index: the primary key, a field it cannot key, a table of a few rows.
bool prepareEqualIndex(const TableData &table, int field);

} // namespace kdsp
