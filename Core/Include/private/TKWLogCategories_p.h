#pragma once

#include <QLoggingCategory>

/// Diagnostics of the plug-in ("tkw"). Only warnings show by default; QT_LOGGING_RULES="tkw.debug=true"
/// shows the rest.
Q_DECLARE_LOGGING_CATEGORY(tkwLog)
