#include "PRXSysUtils.h"

#include "PRXException.h"

#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Overrides
{
    std::mutex mutex;
    bool memorySet = false;
    quint64 total = 0;
    quint64 available = 0;
    bool threadCountSet = false;
    int threadCount = 0;
};

Overrides &overrides()
{
    static Overrides instance;
    return instance;
}

// The "Key:   123 kB" lines of a /proc file, in bytes; nothing when the file cannot be read. Plain
// system calls and a buffer on the stack: the thread manager asks for the memory before each start
// (on the main thread, which every waiting worker needs), and a QFile read with its line split and
// hash took three to four times as long (40-65 against 13 us a query).
class ProcFields
{
public:
    explicit ProcFields(const char *path)
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        while (m_size < sizeof(m_text)) {
            const ssize_t got = ::read(fd, m_text + m_size, sizeof(m_text) - m_size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            m_size += std::size_t(got);
        }
        ::close(fd);
    }

    /// The value of the key's line, when the line is whole and its value a number (with " kB", times 1024).
    bool find(const char *key, quint64 &value) const
    {
        const std::size_t keyLength = std::strlen(key);
        std::size_t line = 0;
        while (line < m_size) {
            const void *newline = std::memchr(m_text + line, '\n', m_size - line);
            // a line the buffer cut off counts as missing
            if (!newline)
                return false;
            const std::size_t end = std::size_t(static_cast<const char *>(newline) - m_text);
            if (end - line > keyLength && std::memcmp(m_text + line, key, keyLength) == 0 && m_text[line + keyLength] == ':')
                return parse(line + keyLength + 1, end, value);
            line = end + 1;
        }
        return false;
    }

private:
    bool parse(std::size_t at, std::size_t end, quint64 &value) const
    {
        const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
        while (at < end && isSpace(m_text[at]))
            ++at;
        if (at == end || m_text[at] < '0' || m_text[at] > '9')
            return false;
        quint64 number = 0;
        for (; at < end && m_text[at] >= '0' && m_text[at] <= '9'; ++at) {
            const quint64 digit = quint64(m_text[at] - '0');
            if (number > (std::numeric_limits<quint64>::max() - digit) / 10)
                return false;
            number = number * 10 + digit;
        }
        quint64 factor = 1;
        if (at + 3 <= end && m_text[at] == ' ' && m_text[at + 1] == 'k' && m_text[at + 2] == 'B') {
            factor = 1024;
            at += 3;
        }
        while (at < end && isSpace(m_text[at]))
            ++at;
        if (at != end)
            return false;
        value = number * factor;
        return true;
    }

    // /proc/meminfo and /proc/self/status are under 2 KiB; the fields asked for sit near their tops
    char m_text[8192];
    std::size_t m_size = 0;
};

quint64 procField(const ProcFields &fields, const char *key, quint64 otherwise = 0)
{
    quint64 value = 0;
    return fields.find(key, value) ? value : otherwise;
}

} // namespace

void PRXSysUtils::queryPhysicalMemory(quint64 &total, quint64 &available)
{
    {
        Overrides &o = overrides();
        std::lock_guard<std::mutex> lock(o.mutex);
        if (o.memorySet) {
            total = o.total;
            available = o.available;
            return;
        }
    }

    const ProcFields meminfo("/proc/meminfo");
    total = procField(meminfo, "MemTotal");
    // Kernels before 3.14 have no MemAvailable; free memory is the closer figure there.
    available = procField(meminfo, "MemAvailable", procField(meminfo, "MemFree"));
    if (total == 0) {
        // No procfs: ask the C library, which counts free pages only.
        const long pageSize = sysconf(_SC_PAGESIZE);
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long freePages = sysconf(_SC_AVPHYS_PAGES);
        if (pageSize > 0 && pages > 0) {
            total = quint64(pages) * quint64(pageSize);
            available = freePages > 0 ? quint64(freePages) * quint64(pageSize) : 0;
        }
    }
    if (total == 0) {
        // Nothing can tell: report the memory as fully used, so that callers run one thing at a time.
        total = 1;
        available = 0;
    }
    if (available > total)
        available = total;
}

quint64 PRXSysUtils::getMemoryWorkingSetSize()
{
    return procField(ProcFields("/proc/self/status"), "VmRSS");
}

int PRXSysUtils::idealThreadCount()
{
    {
        Overrides &o = overrides();
        std::lock_guard<std::mutex> lock(o.mutex);
        if (o.threadCountSet)
            return o.threadCount;
    }
    return QThread::idealThreadCount();
}

QString PRXSysUtils::getGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void PRXSysUtils::setPhysicalMemoryOverride(quint64 total, quint64 available)
{
    if (total == 0 || available > total)
        throw PRXException(QStringLiteral("PRXSysUtils::setPhysicalMemoryOverride: total %1 and available %2 "
                                          "bytes: the total must be above 0 and not below the available memory")
                               .arg(QString::number(total), QString::number(available)),
                           -1);
    Overrides &o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.memorySet = true;
    o.total = total;
    o.available = available;
}

void PRXSysUtils::clearPhysicalMemoryOverride()
{
    Overrides &o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.memorySet = false;
}

void PRXSysUtils::setIdealThreadCountOverride(int count)
{
    Overrides &o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.threadCountSet = true;
    o.threadCount = count;
}

void PRXSysUtils::clearIdealThreadCountOverride()
{
    Overrides &o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.threadCountSet = false;
}
