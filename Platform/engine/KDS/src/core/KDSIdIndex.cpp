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

using Rows = IdIndex::Rows;

inline void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address)
#endif
}

bool inOrder(const Rows &rows)
{
    for (int i = 1; i < rows.size(); ++i) {
        if (rows.at(i - 1)->id >= rows.at(i)->id)
            return false;
    }
    return true;
}

// An id that would join ordered rows at the position keeps them in order.
bool fitsAt(const Rows &rows, int id, int position)
{
    return (position == 0 || rows.at(position - 1)->id < id) && (position == rows.size() || id < rows.at(position)->id);
}

// The row at the position stands in order between its neighbours.
bool fitsAround(const Rows &rows, int position)
{
    const int id = rows.at(position)->id;
    return (position == 0 || rows.at(position - 1)->id < id) && (position + 1 == rows.size() || id < rows.at(position + 1)->id);
}

} // namespace

IdIndex::~IdIndex()
{
    delete slotState();
}

void IdIndex::dropSlots(quintptr state)
{
    Slots *s = slotState();
    setRows(rows(), state);
    delete s;
}

IdIndex::Slots::~Slots()
{
    std::free(entries);
}

RecordData *IdIndex::value(int id, RecordData *otherwise) const
{
    RecordData *row = nullptr;
    switch (tag()) {
    case c_nSlots:
        if (const Slot *slot = find(id))
            row = slot->record;
        break;
    case c_nOrdered:
        row = search(id);
        break;
    default:
        row = scan(id);
        break;
    }
    return row ? row : otherwise;
}

RecordData *IdIndex::scan(int id) const
{
    for (const auto &row : *rows()) {
        if (row->id == id)
            return row.data();
    }
    return nullptr;
}

// Interpolation over the ids: where they come in runs, a guess mostly lands on the row or next to
// it, so the neighbour on the side of the id is read next (it was asked for with the guess) and
// either holds the id or tells that no row does. Where a guess leaves more than half of the rows in
// play (ids that jump, bunch or grow unevenly), the next cut is the bound that the ids give, as they
// rise by one a row at least, or else the middle, so that no pattern of ids costs more than a few
// times a binary search.
RecordData *IdIndex::search(int id) const
{
    const Rows &r = *rows();
    const int n = r.size();
    if (n < c_nScanned) {
        for (const auto &row : r) {
            if (row->id >= id)
                return row->id == id ? row.data() : nullptr;
        }
        return nullptr;
    }
    int lo = 0;
    int hi = n - 1;
    qint64 a = r.at(lo)->id;
    qint64 b = r.at(hi)->id;
    if (id <= a || id >= b)
        return id == a ? r.at(lo).data() : id == b ? r.at(hi).data() : nullptr;
    bool firstGuess = true;
    // a < id < b holds throughout, so that a probe strictly between lo and hi is always left
    while (hi - lo > 1) {
        const int span = hi - lo;
        if (b - a == span)
            return r.at(lo + int(id - a)).data(); // the ids between are all there: no guess needed
        // rounded to the nearest row
        const int guess = qBound(lo + 1, lo + int(double(id - a) * span / double(b - a) + 0.5), hi - 1);
        prefetch(r.at(guess - 1).data());
        prefetch(r.at(guess + 1).data());
        const int v = r.at(guess)->id;
        if (v == id)
            return r.at(guess).data();
        if (v < id) {
            lo = guess;
            a = v;
            if (lo + 1 < hi) {
                const int w = r.at(lo + 1)->id;
                if (w >= id)
                    return w == id ? r.at(lo + 1).data() : nullptr;
                a = w;
                ++lo;
            }
        } else {
            hi = guess;
            b = v;
            if (hi - 1 > lo) {
                const int w = r.at(hi - 1)->id;
                if (w <= id)
                    return w == id ? r.at(hi - 1).data() : nullptr;
                b = w;
                --hi;
            }
        }
        if (firstGuess) {
            firstGuess = false;
            continue;
        }
        if (hi - lo <= 1 || (hi - lo) * 2 <= span)
            continue;
        const int half = (hi - lo) / 2;
        const qint64 bound = v < id ? lo + (id - a) : hi - (b - id);
        const int cut = v < id ? (bound - lo <= half ? int(bound) : lo + half)
                               : (hi - bound <= half ? int(bound) : hi - half);
        if (cut <= lo || cut >= hi)
            continue;
        const int w = r.at(cut)->id;
        if (w == id)
            return r.at(cut).data();
        if (w < id) {
            lo = cut;
            a = w;
        } else {
            hi = cut;
            b = w;
        }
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

bool IdIndex::insertNew(int id, RecordData *record, int position)
{
    if (tag() == c_nSlots)
        return put(id, record, false);
    const Rows &r = *rows();
    if (tag() == c_nOrdered && fitsAt(r, id, position))
        return true; // a load's every row: one comparison with the last
    if (RecordData *known = value(id))
        return known == record;
    // a small table's rows are read whole: they may have come back into order
    if (tag() == c_nRead && inOrder(r) && fitsAt(r, id, position)) {
        setRows(&r, c_nOrdered);
        return true;
    }
    if (r.size() + 1 < c_nScanned) {
        setRows(&r, c_nRead);
        return true;
    }
    // the ids of the rows are in step here: only rekey runs while a row's id is changing
    build(r.size() + 1);
    put(id, record, true);
    return true;
}

void IdIndex::inserted(int position)
{
    const Rows &r = *rows();
    if (tag() == c_nSlots) {
        RecordData *row = r.at(position).data();
        try {
            put(row->id, row, true);
        } catch (const std::bad_alloc &) {
            dropSlots(c_nRead); // the rows are whole: read them
        }
    } else if (tag() == c_nOrdered) {
        if (!fitsAround(r, position))
            leaveOrder();
    } else {
        settle();
    }
}

void IdIndex::moved(int position)
{
    if (tag() == c_nOrdered) {
        // the rows were in order before, and taking one out kept them so: only its new place counts
        if (!fitsAround(*rows(), position))
            leaveOrder();
    } else if (tag() == c_nRead) {
        settle();
    }
}

void IdIndex::rekey(int oldId, int newId, RecordData *record)
{
    if (tag() == c_nRead)
        return; // the row is found under its new id once it has it
    if (tag() == c_nOrdered) {
        const Rows &r = *rows();
        const int position = record->recNo();
        const bool staysInOrder = position >= 0 && (position == 0 || r.at(position - 1)->id < newId)
                                  && (position + 1 == r.size() || newId < r.at(position + 1)->id);
        if (staysInOrder)
            return;
        leaveOrder(); // the row is filed under its old id, if at all
        if (tag() != c_nSlots)
            return;
    }
    try {
        remove(oldId);
        put(newId, record, true);
    } catch (const std::bad_alloc &) {
        dropSlots(c_nRead);
    }
}

void IdIndex::remove(int id)
{
    if (tag() != c_nSlots)
        return; // rows that stay keep their order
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

void IdIndex::reordered()
{
    if (tag() != c_nSlots) {
        settle();
        return;
    }
    // the slots still hold every row by its id; a sort that put the ids back in order makes them
    // unneeded (the sort itself passed over every row)
    if (inOrder(*rows()))
        dropSlots(c_nOrdered);
}

void IdIndex::refill()
{
    dropSlots(c_nRead);
    settle();
}

void IdIndex::clear()
{
    dropSlots(c_nOrdered);
}

void IdIndex::reserve(int count)
{
    Slots *s = slotState();
    if (!s)
        return; // rows in order need no room; rows read one by one are few
    int bits = s->bits;
    while (!fits(count, bits))
        ++bits;
    if (bits != s->bits)
        rehash(bits);
}

void IdIndex::leaveOrder() noexcept
{
    setRows(rows(), c_nRead);
    if (rows()->size() < c_nScanned)
        return;
    try {
        build(rows()->size());
    } catch (const std::bad_alloc &) {
        // the rows are read, which are whole
    }
}

void IdIndex::settle() noexcept
{
    if (tag() == c_nSlots)
        return;
    if (inOrder(*rows())) {
        setRows(rows(), c_nOrdered);
        return;
    }
    leaveOrder();
}

void IdIndex::build(int count)
{
    int bits = 1;
    while (!fits(qMax(count, rows()->size()), bits))
        ++bits;
    const Rows *r = rows();
    setSlots(new Slots(r));
    try {
        rehash(bits);
        for (const auto &row : *r)
            put(row->id, row.data(), true);
    } catch (...) {
        dropSlots(c_nRead); // back to reading the rows, which are whole
        throw;
    }
}

// Files the row in the slots, which are made.
bool IdIndex::put(int id, RecordData *record, bool replace)
{
    Slots &s = *slotState();
    if (!fits(s.size + 1, s.bits))
        rehash(qMax(1, s.bits + 1));
    const quint32 mask = (quint32(1) << s.bits) - 1;
    quint32 run = 0;
    for (quint32 i = home(s, id);; i = (i + 1) & mask) {
        if (++run > c_nLongRun && !s.spread) {
            // rehash throws before it moves a slot: the slots stay as they were, homes included
            s.spread = true;
            try {
                rehash(s.bits);
            } catch (...) {
                s.spread = false;
                throw;
            }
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
