/*
 * Sends a line to the logging category when debug output is on, and in either case appends it to a
 * bounded list in memory. Each access to that list takes m_mutex. The message handler runs before
 * the lock is taken, so a handler that reads entries() does not deadlock.
 */
#include "PRXDebugLogUtils.h"

#include <QLoggingCategory>

namespace {
// a developer's trace, not for users: shown only when switched on
Q_LOGGING_CATEGORY(lcDebugLog, "prx.log", QtWarningMsg)
}

PRXDebugLogUtils *PRXDebugLogUtils::getInstance()
{
    static PRXDebugLogUtils instance;
    return &instance;
}

void PRXDebugLogUtils::writeLog(const QString &message, const char *file, const QString &function, int line)
{
    Entry entry;
    entry.message = message;
    // A null file name is stored as an empty string.
    entry.file = QString::fromUtf8(file ? file : "");
    entry.function = function;
    entry.line = line;

    if (lcDebugLog().isDebugEnabled()) {
        // The caller's position goes to the message handler, not this file's.
        const QByteArray functionName = function.toUtf8();
        QMessageLogger(file, line, functionName.constData(), lcDebugLog().categoryName()).debug().noquote()
            << function << message;
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    // With 4096 entries kept, the next line pushes out the oldest.
    if (m_entries.size() >= c_nMaxEntries)
        m_entries.removeFirst();
    m_entries.append(entry);
}

QList<PRXDebugLogUtils::Entry> PRXDebugLogUtils::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

void PRXDebugLogUtils::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}
