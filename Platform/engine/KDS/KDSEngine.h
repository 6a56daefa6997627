#pragma once

#include "kds_export.h"

#include <QString>
#include <QVariant>

#include <initializer_list>

namespace kds {
/// Starts the engine. Keeps no state; answers the engine's version text.
KDS_EXPORT QString initEngine(const QString &text);
/// The engine's version text, written into every model file.
KDS_EXPORT QString engineVersion();
}

/// Packs the values of a multi-field locate.
KDS_EXPORT QVariant varArrayOf(std::initializer_list<QVariant> values);
