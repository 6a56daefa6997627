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
    delete slotState();
}

void IdIndex::dropSlots()
{
    Slots *s = slotState();
    if (!s)
        return;
    m_word = const_cast<Rows *>(s->rows);
    delete s;
}

IdIndex::Slots::~Slots()
{
    std::free(entries);
}

RecordData *IdIndex::value(int id, RecordData *otherwise) const
{
    if (!slotState()) {
        RecordData *row = scan(id);
        return row ? row : otherwise;
    }
    const Slot *slot = find(id);
    return slot ? slot->record : otherwise;
}

RecordData *IdIndex::scan(int id) const
{
    for (const auto &row : *rows()) {
        if (row->id == id)
            return row.data();
    }
    return nullptr;
}

const IdIndex::Slot *IdIndex::find(int id) const
{
    const Slots &s = *slotState();
    if (s.size == 0)
        return nullptr;
    const quint32 mask = (quint32(1) << s.bits) - 1;
    for (quint32 i = home(s, id);; i = (i + 1) & mask) {
        const Slot &slot = s.entries[i];
        if (!slot.record)
            return nullptr;
        if (slot.id == id)
            return &slot;
    }
}

bool IdIndex::put(int id, RecordData *record, bool replace)
{
    if (!slotState()) {
        if (rows()->size() < c_nScanned) {
            RecordData *known = scan(id);
            return !known || known == record || replace;
        }
        // the ids of the rows are in step here: only rekey runs while a row's id is changing
        build(rows()->size() + 1);
    }
    Slots &s = *slotState();
    if (!fits(s.size + 1, s.bits))
        rehash(qMax(1, s.bits + 1));
    const quint32 mask = (quint32(1) << s.bits) - 1;
    quint32 run = 0;
    for (quint32 i = home(s, id);; i = (i + 1) & mask) {
        if (++run > c_nLongRun && !s.spread) {
            s.spread = true;
            rehash(s.bits);
            return put(id, record, replace);
        }
        Slot &slot = s.entries[i];
        if (!slot.record) {
            slot = Slot{id, record};
            ++s.size;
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
    if (!slotState())
        return; // the row is found under its new id once it has it
    remove(oldId);
    put(newId, record, true);
}

void IdIndex::remove(int id)
{
    if (!slotState())
        return;
    Slot *slot = const_cast<Slot *>(find(id));
    if (!slot)
        return;
    // backward shift: pull each later slot of the run into the hole when its home allows, so that no
    // lookup stops early at the freed slot
    Slots &s = *slotState();
    const quint32 mask = (quint32(1) << s.bits) - 1;
    quint32 hole = quint32(slot - s.entries);
    for (quint32 i = (hole + 1) & mask; s.entries[i].record; i = (i + 1) & mask) {
        const quint32 h = home(s, s.entries[i].id);
        // the slot may move back when its home is not in (hole, i], cyclically
        if (((i - h) & mask) >= ((i - hole) & mask)) {
            s.entries[hole] = s.entries[i];
            hole = i;
        }
    }
    s.entries[hole] = Slot{0, nullptr};
    --s.size;
}

void IdIndex::clear()
{
    dropSlots();
}

void IdIndex::reserve(int count)
{
    if (!slotState()) {
        if (count >= c_nScanned)
            build(count);
        return;
    }
    int bits = slotState()->bits;
    while (!fits(count, bits))
        ++bits;
    if (bits != slotState()->bits)
        rehash(bits);
}

void IdIndex::build(int count)
{
    int bits = 1;
    while (!fits(qMax(count, rows()->size()), bits))
        ++bits;
    setSlots(new Slots(rows()));
    try {
        rehash(bits);
        for (const auto &row : *rows())
            put(row->id, row.data(), true);
    } catch (...) {
        dropSlots(); // back to reading the rows, which are whole
        throw;
    }
}

void IdIndex::rehash(int bits)
{
    Slot *entries = static_cast<Slot *>(std::calloc(size_t(1) << bits, sizeof(Slot)));
    if (!entries)
        throw std::bad_alloc();
    Slots &s = *slotState();
    Slot *old = s.entries;
    const int oldCount = old ? 1 << s.bits : 0;
    s.entries = entries;
    s.bits = bits;
    const quint32 mask = (quint32(1) << bits) - 1;
    for (int k = 0; k < oldCount; ++k) {
        if (!old[k].record)
            continue;
        quint32 i = home(s, old[k].id);
        while (s.entries[i].record)
            i = (i + 1) & mask;
        s.entries[i] = old[k];
    }
    std::free(old);
}

} // namespace kdsp
