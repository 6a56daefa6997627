#pragma once

#include "PRXSysUtils.h"

#include <QtGlobal>

// The memory rules shared by the thread manager and the thread pool manager.
namespace PRXTransitionMemory {

/// Converting a file needs memory that grows with the square of its size: 3.5 bytes per byte of file for
/// every full 102400 bytes of it, so that files under 102400 bytes count 0.
inline quint64 mayOccupyMemory(quint64 fileSize)
{
    return quint64(double(fileSize / 102400) * 3.5 * double(fileSize));
}

/// Whether size more bytes keep the physical memory in use under 85 percent (memory asked afresh).
inline bool canStart(quint64 size)
{
    quint64 total = 0;
    quint64 available = 0;
    PRXSysUtils::queryPhysicalMemory(total, available);
    return (total - available + size) * 100 / total < 85;
}

} // namespace PRXTransitionMemory
