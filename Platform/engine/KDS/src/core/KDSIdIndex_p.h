#pragma once

// The rows of a table by id, in one of three states. Rows in ascending id order (as a load and
// appends leave them, and as an empty table starts) are found by a search over their ids, as a rowid
// B-tree finds them, and cost nothing more. Rows out of order are read one by one while the table has
// fewer than c_nScanned rows (the usual nested table); a larger table keeps an open-addressing table
// of (id, row) pairs, 16 bytes a row (a QHash takes a node of 32 and a bucket per row), made when the
// order first breaks. The table tells the index of every change of its rows (TableData's row changes
// and the journal's reverts, one call each), so that the state stays true: a lookup never misses a
// row that is there nor finds one that is not. Every nested table holds one of these, so the index is
// one word: the address of the table's rows, tagged with their state, or of the slots (which keep the
// rows' address too) once they are made.

#include "KDSRecordPtr.h"

#include <QVector>

#include <QtGlobal>

namespace kdsp {

struct RecordData;

class IdIndex
{
public:
    using Rows = QVector<RecordPtr>;
    static constexpr int c_nScanned = 8;

    /// rows are the table's, which outlive the index; they start empty, so in order.
    explicit IdIndex(const Rows *rows) { setRows(rows, c_nOrdered); }
    ~IdIndex();
    IdIndex(const IdIndex &) = delete;
    IdIndex &operator=(const IdIndex &) = delete;

    bool contains(int id) const { return value(id) != nullptr; }
    /// Reads only: readers of a shared read-only table may look up at once.
    RecordData *value(int id, RecordData *otherwise = nullptr) const;

    // What the index is told of the rows' changes. Only insertNew comes before its change (it checks
    // the id); the others come after it, when the rows are as the change left them.

    /// A row is about to join the rows at the position: false, and nothing filed, when its id is
    /// taken. An append with an id above the last row's costs a comparison.
    bool insertNew(int id, RecordData *record, int position);
    /// The row at the position has joined the rows; no other row holds its id.
    void inserted(int position);
    /// The row with the id left the rows, or is about to.
    void remove(int id);
    /// The row at the position was moved there from elsewhere.
    void moved(int position);
    /// A row of the table changes its id (called before the row itself takes the new id, which no
    /// other row holds).
    void rekey(int oldId, int newId, RecordData *record);
    /// The same rows were put into a new order (a sort, a revert of one).
    void reordered();
    /// Rows came or went at once (a clear reverted, a copy filled): the index reads them all again.
    void refill();
    /// The rows were emptied.
    void clear();
    /// Makes room for this many rows at once, where the index keeps slots.
    void reserve(int count);

    /// For tests: whether the rows are known to be in ascending id order, and whether slots are kept.
    bool inIdOrder() const { return tag() == c_nOrdered; }
    bool keepsSlots() const { return tag() == c_nSlots; }

private:
    struct Slot
    {
        int id;
        RecordData *record; // null for a free slot
    };

    // Ids mostly come in runs (1, 2, 3, ...): as they are, they fill neighbouring slots, which a load
    // of a large table meets in cache. Ids that crowd onto few slots switch the table to spread ids
    // (Fibonacci hashing), so that no pattern of ids makes the probes long.
    struct Slots
    {
        explicit Slots(const Rows *r) : rows(r) {}
        ~Slots();
        const Rows *rows;
        Slot *entries = nullptr;
        int size = 0;
        int bits = 0; // 1 << bits slots
        bool spread = false;
    };

    static quint32 home(const Slots &s, int id)
    {
        return s.spread ? (quint32(id) * 2654435769u) >> (32 - s.bits) : quint32(id) & ((quint32(1) << s.bits) - 1);
    }
    const Slot *find(int id) const;
    RecordData *scan(int id) const;
    RecordData *search(int id) const;
    bool put(int id, RecordData *record, bool replace);
    void build(int count);
    void rehash(int bits);
    /// The rows are out of order: reads them one by one while they are few, else makes the slots.
    /// Never throws: where the slots cannot be made, the rows are read.
    void leaveOrder() noexcept;
    /// Reads every row to find the state they call for.
    void settle() noexcept;

    // The low bits of the word tell the states apart (the addresses are aligned to 8); the word is
    // kept as a pointer, so that the rows are read through a pointer that was never an integer.
    static constexpr quintptr c_nRead = 0;    // the rows' address: rows in no known order, read one by one
    static constexpr quintptr c_nSlots = 1;   // the slots' address plus one
    static constexpr quintptr c_nOrdered = 2; // the rows' address plus two: rows in ascending id order
    quintptr tag() const { return reinterpret_cast<quintptr>(m_word) & 3; }
    Slots *slotState() const
    {
        return tag() == c_nSlots ? static_cast<Slots *>(static_cast<void *>(static_cast<char *>(m_word) - c_nSlots)) : nullptr;
    }
    const Rows *rows() const
    {
        if (tag() == c_nSlots)
            return slotState()->rows;
        return static_cast<const Rows *>(static_cast<const void *>(static_cast<char *>(m_word) - tag()));
    }
    void setRows(const Rows *rows, quintptr state)
    {
        m_word = static_cast<char *>(const_cast<void *>(static_cast<const void *>(rows))) + state;
    }
    void setSlots(Slots *made) { m_word = static_cast<char *>(static_cast<void *>(made)) + c_nSlots; }
    /// Back to the rows alone, in the given state.
    void dropSlots(quintptr state);

    void *m_word;
};

static_assert(sizeof(IdIndex) == sizeof(void *), "a table's id index is one word");

} // namespace kdsp
