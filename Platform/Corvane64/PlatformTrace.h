#pragma once

#include "prx_export.h"

#include <QString>
#include <QStringList>

/// A record of the platform calls that have no effect of their own beyond being made ("Class::op(args)"),
/// in call order, so that tests can see which were made, in which order and with which arguments.
/// Thread-safe.
class PRX_EXPORT PlatformTrace
{
public:
    static void record(const QString &entry);
    static QStringList entries();
    /// The entries that start with the prefix ("TKWHTModelEditUtils::").
    static QStringList entries(const QString &prefix);
    static void clear();
};
