/*
 * Holds the one definition behind the category that the header declares.
 */
#include "PRXLogCategories.h"

Q_LOGGING_CATEGORY(prxLog, "prx", QtWarningMsg)
