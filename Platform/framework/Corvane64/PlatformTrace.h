#pragma once

#include "prx_export.h"

#include "KDSModel.h"

#include <QString>
#include <QStringList>

/// A record of the platform calls that have no effect of their own beyond being made ("Class::op(args)"),
/// in call order, so that tests can see which were made, in which order and with which arguments.
/// Only the latest `c_nMaxEntries` are kept: a host that runs for days makes these calls without end.
/// Thread-safe.
class PRX_EXPORT PlatformTrace
{
public:
    static constexpr int c_nMaxEntries = 10000;

    static void record(const QString &entry);
    static QStringList entries();
    /// The entries that start with the prefix ("TKWHTModelEditUtils::").
    static QStringList entries(const QString &prefix);
    static void clear();
    /// How a model shows in an entry: by the version that wrote it ("model 5.2300.2.527"), which tells
    /// an old model from a new one; "null" for none.
    static QString modelText(const KDSModel &model);
};
