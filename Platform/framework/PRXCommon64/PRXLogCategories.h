#pragma once

#include "prx_export.h"

#include <QLoggingCategory>

/// Diagnostics of the framework ("prx"). Only warnings show by default; QT_LOGGING_RULES="prx.debug=true"
/// (or "prx.info=true") shows the rest.
PRX_EXPORT Q_DECLARE_LOGGING_CATEGORY(prxLog)
