/*
 * Offers each action to the framework's log category, then appends it to one list shared by the
 * whole process. Every access to the list takes the mutex stored beside it, and readers get a copy
 * that later actions do not change.
 */
#include "PRXUserActionLogUtils.h"

#include "PRXLogCategories.h"

#include <QJsonDocument>

#include <mutex>

namespace {

constexpr int c_nKeptEntries = 100;

struct Log
{
    std::mutex mutex;
    QList<PRXUserActionLogEntry> entries;
};

Log &log()
{
    // Built on first use, so even a call from another file's static initialiser finds it ready.
    static Log instance;
    return instance;
}

} // namespace

void PRXUserActionLogUtils::dologAction(const QTime &start, const QTime &end, const QString &key, QJsonObject &flags)
{
    // The arguments are evaluated only when the category lets info messages through, so by default
    // no JSON text is built.
    qCInfo(prxLog, "user action %s %s-%s %s", qUtf8Printable(key), qUtf8Printable(start.toString(Qt::ISODateWithMs)),
           qUtf8Printable(end.toString(Qt::ISODateWithMs)),
           QJsonDocument(flags).toJson(QJsonDocument::Compact).constData());
    Log &l = log();
    const std::lock_guard<std::mutex> lock(l.mutex);
    l.entries.append(PRXUserActionLogEntry{start, end, key, flags});
    while (l.entries.size() > c_nKeptEntries)
        l.entries.removeFirst();
}

QList<PRXUserActionLogEntry> PRXUserActionLogUtils::entries()
{
    Log &l = log();
    const std::lock_guard<std::mutex> lock(l.mutex);
    return l.entries;
}

void PRXUserActionLogUtils::clear()
{
    Log &l = log();
    const std::lock_guard<std::mutex> lock(l.mutex);
    l.entries.clear();
}
