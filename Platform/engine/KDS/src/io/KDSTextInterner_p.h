#pragma once

// Shares the texts of a file being read: equal texts of a field become one QString buffer held by
// every cell that has it (implicit sharing), instead of a heap block per cell. Lives for one load.
//
// A field whose texts do not repeat (codes, names with a number) is not worth the lookups: each field
// keeps a count, and after a trial of texts that seldom met an equal one, its texts are read plainly.

#include <QString>

#include <vector>

namespace kdsp {

class TextInterner
{
public:
    /// What one field's texts did so far.
    struct FieldTrial
    {
        int seen = 0;
        int shared = 0;
        bool worthIt() const { return seen < c_nTrial || shared * 8 >= seen; }
    };

    TextInterner() = default;
    TextInterner(const TextInterner &) = delete;
    TextInterner &operator=(const TextInterner &) = delete;

    /// The text of count UTF-16 code units stored little-endian at bytes (any alignment), shared with
    /// an equal text read before.
    QString fromUtf16Le(const uchar *bytes, int count, FieldTrial &trial);
    /// The given text, or an equal one read before.
    QString intern(const QString &text, FieldTrial &trial);

private:
    static constexpr int c_nTrial = 256;
    static constexpr int c_nMaxLength = 128;     // longer texts are seldom equal and costly to hash
    static constexpr int c_nMaxEntries = 1 << 20;

    struct Slot
    {
        uint hash = 0;
        QString text; // null for a free slot
    };

    QString *find(const uchar *bytes, int count, uint hash);
    QString *find(const QString &text, uint hash);
    void add(const QString &text, uint hash);

    std::vector<Slot> m_slots;
    int m_count = 0;
};

} // namespace kdsp
