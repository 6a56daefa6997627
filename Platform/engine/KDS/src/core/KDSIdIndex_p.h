#pragma once

// The rows of a table by id. A table of a few rows (the usual nested table) keeps no index at all: a
// lookup reads the ids of its rows. A larger one keeps an open-addressing table of (id, row) pairs,
// 16 bytes a row (a QHash takes a node of 32 and a bucket per row), made when a row is added to a
// table of c_nScanned rows or more. The calls are those of the QHash it replaces, and rekey. Every
// nested table holds one of these, so the index is one word: the address of the table's rows while
// they are read, or of the slots (which keep the rows' address too) once they are made. A small
// table's index costs it one pointer.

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

    /// rows are the table's, which outlive the index.
    explicit IdIndex(const Rows *rows) : m_word(const_cast<Rows *>(rows)) {}
    ~IdIndex();
    IdIndex(const IdIndex &) = delete;
    IdIndex &operator=(const IdIndex &) = delete;

    bool contains(int id) const { return value(id) != nullptr; }
    RecordData *value(int id, RecordData *otherwise = nullptr) const;
    /// Files a row that is added to the table (before or after it joins the rows), or puts it in
    /// place of the row that had the id.
    void insert(int id, RecordData *record) { put(id, record, true); }
    /// Files an added row unless the id is taken; false when it is.
    bool insertNew(int id, RecordData *record) { return put(id, record, false); }
    /// A row of the table changes its id (called before the row itself takes the new id).
    void rekey(int oldId, int newId, RecordData *record);
    void remove(int id);
    void clear();
    /// Makes room for this many rows at once.
    void reserve(int count);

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
    bool put(int id, RecordData *record, bool replace);
    void build(int count);
    void rehash(int bits);

    // the low bit of the word tells the two addresses apart (both are aligned to 8); the word is kept
    // as a pointer, so that the rows are read through a pointer that was never an integer
    bool hasSlots() const { return reinterpret_cast<quintptr>(m_word) & 1; }
    Slots *slotState() const
    {
        return hasSlots() ? reinterpret_cast<Slots *>(static_cast<char *>(m_word) - 1) : nullptr;
    }
    const Rows *rows() const { return hasSlots() ? slotState()->rows : static_cast<const Rows *>(m_word); }
    void setSlots(Slots *made) { m_word = reinterpret_cast<char *>(made) + 1; }
    void dropSlots();

    void *m_word; // the rows' address, or the slots' address plus one
};

static_assert(sizeof(IdIndex) == sizeof(void *), "a table's id index is one word");

} // namespace kdsp
