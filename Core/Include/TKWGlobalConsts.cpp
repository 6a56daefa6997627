/*
 * Provides the single mutex instance that converting threads lock in common.
 */
#include "TKWGlobalConsts.h"

PRXMutex g_TKWConvertMutex;
