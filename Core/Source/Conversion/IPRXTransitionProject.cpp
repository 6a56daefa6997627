/*
 * Clamps a signed 64-bit size into 32 bits: -1 gives 0, 1000 stays 1000, 5000000000 gives
 * 4294967295.
 */
#include "IPRXTransitionProject.h"

#include <limits>

IPRXTransitionProject::~IPRXTransitionProject() = default;

quint32 IPRXTransitionProject::fileSizeOf(qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    constexpr quint32 largest = std::numeric_limits<quint32>::max();
    return quint64(bytes) > largest ? largest : quint32(bytes);
}
