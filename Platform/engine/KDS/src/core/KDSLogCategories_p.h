#pragma once

#include <QLoggingCategory>

namespace kdsp {
/// Diagnostics of the engine ("kds") and of its model files ("kds.file"). Only warnings show by
/// default; QT_LOGGING_RULES="kds*.debug=true" shows the rest.
Q_DECLARE_LOGGING_CATEGORY(kdsLog)
Q_DECLARE_LOGGING_CATEGORY(kdsFileLog)
} // namespace kdsp
