/*
 * Keeps the texts met so far in a hash table with linear probing and hands out the stored QString
 * when an equal text comes again. Empty texts, long texts and texts of a field whose trial failed
 * go past the table; the others are counted as seen, looked up, and added when not found. Slots
 * are never freed, so a probe may end at the first free one.
 */
#include "KDSTextInterner_p.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace kdsp {

namespace {

QString decodeUtf16Le(const uchar *bytes, int count)
{
    if (count == 0)
        return QString(QLatin1String(""));
    QString s(count, Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    std::memcpy(s.data(), bytes, 2 * size_t(count));
#else
    qFromLittleEndian<quint16>(bytes, count, s.data());
#endif
    return s;
}

} // namespace

QString TextInterner::fromUtf16Le(const uchar *bytes, int count, FieldTrial &trial)
{
    // A field that fails its trial stays out, because seen no longer grows: at 256 seen, 31 shared
    // (31 * 8 = 248) fails and 32 passes.
    if (count == 0 || count > c_nMaxLength || !trial.worthIt())
        return decodeUtf16Le(bytes, count);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // looked up by the file's bytes, so that a text met before costs no allocation at all
    ++trial.seen;
    // The same bytes are hashed as in intern(), so either function finds what the other added.
    const uint hash = qHashBits(bytes, 2 * size_t(count));
    if (QString *known = find(bytes, count, hash)) {
        ++trial.shared;
        // Returned as a copy, since the pointer into m_slots holds only until add() grows the
        // table.
        return *known;
    }
    const QString text = decodeUtf16Le(bytes, count);
    add(text, hash);
    return text;
#else
    return intern(decodeUtf16Le(bytes, count), trial);
#endif
}

QString TextInterner::intern(const QString &text, FieldTrial &trial)
{
    if (text.isEmpty() || text.size() > c_nMaxLength || !trial.worthIt())
        return text;
    ++trial.seen;
    const uint hash = qHashBits(text.constData(), 2 * size_t(text.size()));
    if (QString *known = find(text, hash)) {
        ++trial.shared;
        return *known;
    }
    add(text, hash);
    return text;
}

QString *TextInterner::find(const uchar *bytes, int count, uint hash)
{
    // Without slots the mask below would wrap around to a huge value.
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    // The loop ends because add() keeps at least half of the slots free.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.text.isNull())
            return nullptr;
        if (slot.hash == hash && slot.text.size() == count
            && std::memcmp(slot.text.constData(), bytes, 2 * size_t(count)) == 0)
            return &slot.text;
    }
}

QString *TextInterner::find(const QString &text, uint hash)
{
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.text.isNull())
            return nullptr;
        if (slot.hash == hash && slot.text == text)
            return &slot.text;
    }
}

// The caller must have looked the text up in vain: nothing here checks for an equal one.
void TextInterner::add(const QString &text, uint hash)
{
    // A full table takes no more texts but still serves those it has.
    if (m_count >= c_nMaxEntries)
        return;
    // Entry 129 would fill more than half of 256 slots, so the table grows to 512. The size stays
    // a power of two, which the mask needs.
    if (2 * size_t(m_count + 1) > m_slots.size()) {
        std::vector<Slot> old = std::move(m_slots);
        m_slots = std::vector<Slot>(old.empty() ? 256 : 2 * old.size());
        const size_t mask = m_slots.size() - 1;
        for (Slot &slot : old) {
            if (slot.text.isNull())
                continue;
            size_t i = slot.hash & mask;
            while (!m_slots[i].text.isNull())
                i = (i + 1) & mask;
            m_slots[i] = std::move(slot);
        }
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (!m_slots[i].text.isNull())
        i = (i + 1) & mask;
    m_slots[i] = Slot{hash, text};
    ++m_count;
}

} // namespace kdsp
