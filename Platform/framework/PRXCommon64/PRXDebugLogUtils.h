#pragma once

#include "prx_export.h"

#include <QList>
#include <QString>

#include <mutex>

/// The platform's debug log. Every line goes to the "prx.log" logging category as a debug message with the
/// caller's source file, function and line (shown only with QT_LOGGING_RULES="prx.log.debug=true"), and the
/// most recent lines are kept in memory whether shown or not, so that a test can read what was logged.
/// Safe to call from any thread.
class PRX_EXPORT PRXDebugLogUtils
{
public:
    struct Entry
    {
        QString message;
        QString file;
        QString function;
        int line = 0;
    };

    /// How many entries the log keeps; older ones are dropped so that a long session does not grow.
    static constexpr int c_nMaxEntries = 4096;

    static PRXDebugLogUtils *getInstance();

    /// Writes one line; function is "Class::operation".
    void writeLog(const QString &message, const char *file, const QString &function, int line);

    /// The kept entries, oldest first.
    QList<Entry> entries() const;
    void clear();

    PRXDebugLogUtils(const PRXDebugLogUtils &) = delete;
    PRXDebugLogUtils &operator=(const PRXDebugLogUtils &) = delete;

private:
    PRXDebugLogUtils() = default;

    mutable std::mutex m_mutex;
    QList<Entry> m_entries;
};
