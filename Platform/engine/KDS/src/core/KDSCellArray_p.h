#pragma once

// The cells of one record. A record is made in one block with room for its schema's cells after it
// (RecordData::create), so the cells need no heap block of their own; a record whose schema grew
// past that room moves its cells to the heap.

#include "core/KDSFieldCell_p.h"

#include <cstddef>

namespace kdsp {

class CellArray
{
public:
    CellArray() : m_capacity(0), m_inPlace(0) {}
    ~CellArray();
    CellArray(const CellArray &) = delete;
    CellArray &operator=(const CellArray &) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    /// New cells are empty; cells beyond a smaller size are dropped.
    void resize(size_t size);

    FieldCell &operator[](size_t index) { return m_cells[index]; }
    const FieldCell &operator[](size_t index) const { return m_cells[index]; }
    FieldCell *begin() { return m_cells; }
    FieldCell *end() { return m_cells + m_size; }
    const FieldCell *begin() const { return m_cells; }
    const FieldCell *end() const { return m_cells + m_size; }

    /// Room for capacity cells that the owner keeps (raw bytes, alive as long as this array).
    void useRoom(void *room, unsigned capacity)
    {
        m_cells = static_cast<FieldCell *>(room);
        m_capacity = capacity;
        m_inPlace = true;
    }

private:
    void destroyCells();

    FieldCell *m_cells = nullptr;
    unsigned m_size = 0;
    unsigned m_capacity : 31;
    unsigned m_inPlace : 1; // m_cells is the owner's room, not a heap block
};

} // namespace kdsp
