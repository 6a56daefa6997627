#pragma once

// The rows of a table by id: an open-addressing table of (id, row) pairs, 16 bytes a row (a QHash
// takes a node of 32 and a bucket per row), and one small block for the few rows of a nested table.
// The calls are those of the QHash it replaces.

#include <QtGlobal>

namespace kdsp {

struct RecordData;

class IdIndex
{
public:
    IdIndex() = default;
    ~IdIndex();
    IdIndex(const IdIndex &) = delete;
    IdIndex &operator=(const IdIndex &) = delete;

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool contains(int id) const { return find(id) != nullptr; }
    RecordData *value(int id, RecordData *otherwise = nullptr) const
    {
        const Slot *slot = find(id);
        return slot ? slot->record : otherwise;
    }
    /// Adds the row, or puts it in place of the row that had the id.
    void insert(int id, RecordData *record) { put(id, record, true); }
    /// Adds the row unless the id is taken; false when it is.
    bool insertNew(int id, RecordData *record) { return put(id, record, false); }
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

    quint32 home(int id) const { return (quint32(id) * 2654435769u) >> (32 - m_bits); }
    const Slot *find(int id) const;
    bool put(int id, RecordData *record, bool replace);
    void rehash(int bits);

    Slot *m_slots = nullptr;
    int m_size = 0;
    int m_bits = 0; // 1 << m_bits slots, none while 0
};

} // namespace kdsp
