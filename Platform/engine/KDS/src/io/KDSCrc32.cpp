#include "KDSCrc32_p.h"

#include <QtEndian>

#include <array>

namespace kdsp {

namespace {

// Eight tables let the loop take eight bytes a step ("slicing by eight"); the checksum runs over every
// byte of a binary model file on load and save, so it must not be the slow part.
struct Tables
{
    std::array<std::array<quint32, 256>, 8> t{};

    constexpr Tables()
    {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[0][i] = c;
        }
        for (quint32 i = 0; i < 256; ++i) {
            for (int s = 1; s < 8; ++s)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
        }
    }
};

constexpr Tables c_tables;

} // namespace

quint32 crc32(const uchar *data, qint64 size, quint32 previous)
{
    const auto &t = c_tables.t;
    quint32 c = ~previous;
    while (size >= 8) {
        const quint32 lo = qFromLittleEndian<quint32>(data) ^ c;
        const quint32 hi = qFromLittleEndian<quint32>(data + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24]
            ^ t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        data += 8;
        size -= 8;
    }
    while (size-- > 0)
        c = t[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
    return ~c;
}

} // namespace kdsp
