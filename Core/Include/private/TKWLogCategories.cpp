/*
 * Sets up the plug-in's logging category with warnings as its default threshold.
 */
#include "TKWLogCategories_p.h"

Q_LOGGING_CATEGORY(tkwLog, "tkw", QtWarningMsg)
