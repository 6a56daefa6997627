#pragma once

// The cells of one record. A record is made in one block with room for its schema's cells right after
// it (RecordData::create), and this array is the record's last member, so the array finds the room
// after itself and needs no pointer: a record costs 8 bytes less, which the allocator's 16-byte
// steps turn into 16 for the usual record. A record whose schema grew past that room moves its cells
// to the heap; the room then holds their address.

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

    FieldCell &operator[](size_t index) { return cells()[index]; }
    const FieldCell &operator[](size_t index) const { return cells()[index]; }
    FieldCell *begin() { return cells(); }
    FieldCell *end() { return cells() + m_size; }
    const FieldCell *begin() const { return cells(); }
    const FieldCell *end() const { return cells() + m_size; }

private:
    // the room starts where this array ends (see RecordData::create)
    unsigned char *room() const { return reinterpret_cast<unsigned char *>(const_cast<CellArray *>(this + 1)); }
    FieldCell *cells() const
    {
        if (m_inPlace)
            return reinterpret_cast<FieldCell *>(room());
        FieldCell *heap;
        std::memcpy(&heap, room(), sizeof heap);
        return heap;
    }
    void destroyCells();

    quint16 m_size = 0;
    quint16 m_capacity : 15;
    quint16 m_inPlace : 1; // the cells are in the room, not on the heap
};

static_assert(sizeof(CellArray) == 4, "a record's cells cost it 4 bytes beside the room");

} // namespace kdsp
