#pragma once

#include "prx_export.h"

#include <QLoggingCategory>

/// Diagnostics of the framework ("prx").
PRX_EXPORT Q_DECLARE_LOGGING_CATEGORY(prxLog)
