#include "PRXSysUtils.h"

#include "PRXException.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QUuid>

#include <mutex>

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

// The "Key:   123 kB" lines of a /proc file, in bytes; empty when the file cannot be read.
QHash<QByteArray, quint64> readProcFields(const QString &path)
{
    QHash<QByteArray, quint64> fields;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fields;
    // Procfs files report a size of 0; readAll reads them to the end all the same.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        QByteArray value = line.mid(colon + 1).trimmed();
        quint64 factor = 1;
        if (value.endsWith(" kB")) {
            value.chop(3);
            factor = 1024;
        }
        bool ok = false;
        const quint64 number = value.trimmed().toULongLong(&ok);
        if (ok)
            fields.insert(line.left(colon), number * factor);
    }
    return fields;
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

    const QHash<QByteArray, quint64> meminfo = readProcFields(QStringLiteral("/proc/meminfo"));
    total = meminfo.value(QByteArrayLiteral("MemTotal"));
    // Kernels before 3.14 have no MemAvailable; free memory is the closer figure there.
    available = meminfo.value(QByteArrayLiteral("MemAvailable"), meminfo.value(QByteArrayLiteral("MemFree")));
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
    return readProcFields(QStringLiteral("/proc/self/status")).value(QByteArrayLiteral("VmRSS"));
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
