/*
 * Defines once the two log categories that the header's includers share.
 */
#include "KDSLogCategories_p.h"

namespace kdsp {
Q_LOGGING_CATEGORY(kdsLog, "kds", QtWarningMsg)
Q_LOGGING_CATEGORY(kdsFileLog, "kds.file", QtWarningMsg)
} // namespace kdsp
