#pragma once

#include "prx_export.h"

#include <QString>
#include <QtGlobal>

/// System queries of the core library: physical memory, the process's resident size, the ideal number of
/// worker threads and GUID texts. The memory and thread-count answers can be overridden, so that tests of
/// code that follows them do not depend on the machine they run on. Safe to call from any thread.
class PRX_EXPORT PRXSysUtils
{
public:
    /// Total and available physical memory in bytes (MemTotal and MemAvailable of /proc/meminfo on Linux).
    /// total is never 0 and available never exceeds total.
    static void queryPhysicalMemory(quint64 &total, quint64 &available);

    /// The process's resident set size in bytes, 0 when it cannot be read.
    static quint64 getMemoryWorkingSetSize();

    /// How many threads the machine runs at once: QThread::idealThreadCount(), which answers -1 when it
    /// cannot tell.
    static int idealThreadCount();

    /// A new GUID as text, upper case, with braces and dashes: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    static QString getGUIDString();

    /// Test seam: queryPhysicalMemory answers these figures until the override is cleared. Throws
    /// PRXException when total is 0 or available exceeds total.
    static void setPhysicalMemoryOverride(quint64 total, quint64 available);
    static void clearPhysicalMemoryOverride();

    /// Test seam: idealThreadCount answers count (any value, -1 included) until the override is cleared.
    static void setIdealThreadCountOverride(int count);
    static void clearIdealThreadCountOverride();
};
