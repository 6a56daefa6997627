#pragma once

#include "prx_export.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

/// One entry of the user-action log.
struct PRXUserActionLogEntry
{
    QTime start;
    QTime end;
    QString key;
    QJsonObject flags;
};

/// The user-action log: what the user did, with its start and end time and yes/no flags. Entries are
/// written to the framework's log category and the latest ones are kept for inspection. Thread-safe.
class PRX_EXPORT PRXUserActionLogUtils
{
public:
    static void dologAction(const QTime &start, const QTime &end, const QString &key, QJsonObject &flags);
    /// The latest entries, oldest first (at most 100 are kept).
    static QList<PRXUserActionLogEntry> entries();
    static void clear();
};
