/*
 * Keeps a bounded log of calls in one process-wide list. Every access to the list holds its mutex,
 * and readers get their own list, which they can walk without the lock.
 */
#include "PlatformTrace.h"

#include <algorithm>
#include <mutex>

namespace {

struct Trace
{
    std::mutex mutex;
    QStringList entries;
};

Trace &trace()
{
    static Trace instance;
    return instance;
}

} // namespace

void PlatformTrace::record(const QString &entry)
{
    Trace &t = trace();
    const std::lock_guard<std::mutex> lock(t.mutex);
    // the oldest half goes at once when the list is full, so that a call costs no shift of the list
    if (t.entries.size() >= 2 * c_nMaxEntries)
        t.entries.erase(t.entries.begin(), t.entries.begin() + c_nMaxEntries);
    t.entries.append(entry);
}

QStringList PlatformTrace::entries()
{
    Trace &t = trace();
    const std::lock_guard<std::mutex> lock(t.mutex);
    // Between trims the list may exceed the limit, so only its tail is returned: with 12000
    // stored, the copy starts at index 2000.
    return t.entries.mid(std::max(0, t.entries.size() - c_nMaxEntries));
}

QStringList PlatformTrace::entries(const QString &prefix)
{
    QStringList result;
    // Works on a snapshot. The mutex must not be held here, because entries() locks it and
    // std::mutex is not recursive.
    const QStringList all = entries();
    for (const QString &entry : all) {
        if (entry.startsWith(prefix))
            result << entry;
    }
    return result;
}

void PlatformTrace::clear()
{
    Trace &t = trace();
    const std::lock_guard<std::mutex> lock(t.mutex);
    t.entries.clear();
}

QString PlatformTrace::modelText(const KDSModel &model)
{
    return model.isNull() ? QStringLiteral("null") : QStringLiteral("model ") + model.version();
}
