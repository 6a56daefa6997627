#pragma once

// The cells of one record: a pointer and a count, 8 bytes less than a std::vector, since a record's
// cells only ever take the size of its schema and never grow one by one.

#include "core/KDSFieldCell_p.h"

#include <cstddef>

namespace kdsp {

class CellArray
{
public:
    CellArray() = default;
    ~CellArray() { reset(nullptr, 0); }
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

private:
    void reset(FieldCell *cells, unsigned size);

    FieldCell *m_cells = nullptr;
    unsigned m_size = 0;
};

} // namespace kdsp
