#pragma once

// The cells of one record. A record is made in one block with room for its schema's cells right after
// it (RecordData::create), and this array is the record's last member, so the array finds the room
// after itself and needs no pointer: a record costs 8 bytes less, which the allocator's 16-byte
// steps turn into 16 for the usual record. A record whose schema grew past that room moves its cells
// to the heap; the room then holds their address.
//
// The room (or the heap block) holds the cells' kinds first, one byte a cell, padded to a multiple of
// 8 bytes, then their 8-byte payloads: a cell costs 9 bytes (and the padding) instead of 16, where a
// kind beside its payload would be padded to the payload's alignment. Where the payloads start depends
// on the capacity alone, so that growing within the room moves nothing.

#include "core/KDSFieldCell_p.h"

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace kdsp {

class CellArray
{
public:
    /// The most cells a record holds (the most fields of a table).
    static constexpr unsigned maxSize = 0x7fff;

    /// The bytes that the kinds take of a room or block of this many cells.
    static constexpr size_t kindBytes(size_t capacity) { return (capacity + 7) & ~size_t(7); }
    /// The bytes of a room or block of this many cells: the kinds, then the payloads.
    static constexpr size_t roomBytes(size_t capacity) { return kindBytes(capacity) + capacity * sizeof(CellPayload); }

    /// roomCapacity cells (at most maxSize) fit in the room after this array; at least one, so that
    /// the room can hold the address of cells moved to the heap.
    explicit CellArray(unsigned roomCapacity) : m_capacity(static_cast<quint16>(roomCapacity)), m_inPlace(1) {}
    ~CellArray();
    CellArray(const CellArray &) = delete;
    CellArray &operator=(const CellArray &) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    /// New cells are empty; cells beyond a smaller size are dropped. Throws KDSException, changing
    /// nothing, for a size beyond maxSize.
    void resize(size_t size);

    /// The cell at the index, which must be below size().
    FieldCell operator[](size_t index)
    {
        unsigned char *const at = cells();
        return FieldCell(at + index, payloads(at) + index);
    }
    ConstFieldCell operator[](size_t index) const
    {
        const unsigned char *const at = cells();
        return ConstFieldCell(at + index, payloads(at) + index);
    }

    /// Calls f(index, table) for every cell that holds a nested table; the other cells cost a read
    /// of their kind.
    template <typename F>
    void forEachNested(F &&f) const
    {
        const unsigned char *const at = cells();
        const CellPayload *const payload = payloads(at);
        const size_t count = m_size;
        for (size_t i = 0; i < count; ++i) {
            if (!ConstFieldCell::kindMayHoldTable(at[i]))
                continue;
            if (TableData *table = ConstFieldCell(at + i, payload + i).nested().data())
                f(i, table);
        }
    }

private:
    static_assert(sizeof(void *) <= sizeof(CellPayload), "the room of one cell holds an address");

    // the room starts where this array ends (see RecordData::create)
    unsigned char *room() const { return reinterpret_cast<unsigned char *>(const_cast<CellArray *>(this + 1)); }
    /// The kinds, followed by the payloads: in the room, or on the heap.
    unsigned char *cells() const
    {
        if (m_inPlace)
            return room();
        unsigned char *heap;
        std::memcpy(&heap, room(), sizeof heap);
        return heap;
    }
    CellPayload *payloads(unsigned char *at) const
    {
        return reinterpret_cast<CellPayload *>(at + kindBytes(m_capacity));
    }
    const CellPayload *payloads(const unsigned char *at) const
    {
        return reinterpret_cast<const CellPayload *>(at + kindBytes(m_capacity));
    }
    void destroyCells(size_t from);

    quint16 m_size = 0;
    quint16 m_capacity : 15;
    quint16 m_inPlace : 1; // the cells are in the room, not on the heap
};

static_assert(sizeof(CellArray) == 4, "a record's cells cost it 4 bytes beside the room");

} // namespace kdsp
