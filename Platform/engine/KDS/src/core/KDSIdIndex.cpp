#include "KDSIdIndex_p.h"

#include "KDSData_p.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kdsp {

namespace {

// Filled to at most 4/5: linear probing stays short, and 10^5 rows take 2^17 slots, not 2^18.
bool fits(qint64 count, int bits)
{
    return bits > 0 && count * 5 <= (qint64(1) << bits) * 4;
}

// A run of taken slots this long on an insertion means the ids crowd: they get spread.
constexpr quint32 c_nLongRun = 64;

} // namespace

IdIndex::~IdIndex()
{
    std::free(m_slots);
}

RecordData *IdIndex::value(int id, RecordData *otherwise) const
{
    if (m_bits == 0) {
        RecordData *row = scan(id);
        return row ? row : otherwise;
    }
    const Slot *slot = find(id);
    return slot ? slot->record : otherwise;
}

RecordData *IdIndex::scan(int id) const
{
    for (const auto &row : *m_rows) {
        if (row->id == id)
            return row.data();
    }
    return nullptr;
}

const IdIndex::Slot *IdIndex::find(int id) const
{
    if (m_size == 0)
        return nullptr;
    const quint32 mask = (quint32(1) << m_bits) - 1;
    for (quint32 i = home(id);; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (!slot.record)
            return nullptr;
        if (slot.id == id)
            return &slot;
    }
}

bool IdIndex::put(int id, RecordData *record, bool replace)
{
    if (m_bits == 0) {
        if (m_rows->size() < c_nScanned) {
            RecordData *known = scan(id);
            return !known || known == record || replace;
        }
        // the ids of the rows are in step here: only rekey runs while a row's id is changing
        build(m_rows->size() + 1);
    }
    if (!fits(m_size + 1, m_bits))
        rehash(qMax(1, m_bits + 1));
    const quint32 mask = (quint32(1) << m_bits) - 1;
    quint32 run = 0;
    for (quint32 i = home(id);; i = (i + 1) & mask) {
        if (++run > c_nLongRun && !m_spread) {
            m_spread = true;
            rehash(m_bits);
            return put(id, record, replace);
        }
        Slot &slot = m_slots[i];
        if (!slot.record) {
            slot = Slot{id, record};
            ++m_size;
            return true;
        }
        if (slot.id == id) {
            if (!replace)
                return false;
            slot.record = record;
            return true;
        }
    }
}

void IdIndex::rekey(int oldId, int newId, RecordData *record)
{
    if (m_bits == 0)
        return; // the row is found under its new id once it has it
    remove(oldId);
    put(newId, record, true);
}

void IdIndex::remove(int id)
{
    Slot *slot = const_cast<Slot *>(find(id));
    if (!slot)
        return;
    // backward shift: pull each later slot of the run into the hole when its home allows, so that no
    // lookup stops early at the freed slot
    const quint32 mask = (quint32(1) << m_bits) - 1;
    quint32 hole = quint32(slot - m_slots);
    for (quint32 i = (hole + 1) & mask; m_slots[i].record; i = (i + 1) & mask) {
        const quint32 h = home(m_slots[i].id);
        // the slot may move back when its home is not in (hole, i], cyclically
        if (((i - h) & mask) >= ((i - hole) & mask)) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = Slot{0, nullptr};
    --m_size;
}

void IdIndex::clear()
{
    std::free(m_slots);
    m_slots = nullptr;
    m_size = 0;
    m_bits = 0;
    m_spread = false;
}

void IdIndex::reserve(int count)
{
    if (m_bits == 0) {
        if (count >= c_nScanned)
            build(count);
        return;
    }
    int bits = m_bits;
    while (!fits(count, bits))
        ++bits;
    if (bits != m_bits)
        rehash(bits);
}

void IdIndex::build(int count)
{
    int bits = 1;
    while (!fits(qMax(count, m_rows->size()), bits))
        ++bits;
    rehash(bits);
    for (const auto &row : *m_rows)
        put(row->id, row.data(), true);
}

void IdIndex::rehash(int bits)
{
    Slot *slots = static_cast<Slot *>(std::calloc(size_t(1) << bits, sizeof(Slot)));
    if (!slots)
        throw std::bad_alloc();
    Slot *old = m_slots;
    const int oldCount = m_bits > 0 ? 1 << m_bits : 0;
    m_slots = slots;
    m_bits = bits;
    const quint32 mask = (quint32(1) << bits) - 1;
    for (int k = 0; k < oldCount; ++k) {
        if (!old[k].record)
            continue;
        quint32 i = home(old[k].id);
        while (m_slots[i].record)
            i = (i + 1) & mask;
        m_slots[i] = old[k];
    }
    std::free(old);
}

} // namespace kdsp
