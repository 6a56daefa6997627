#pragma once

#include "TKWService_export.h"

#include "PRXMutex.h"

/// The process-wide mutex of the conversion: every load, update bracket and save of the shared bid model
/// by a unit's conversion, and the bill editor's read of it, hold it. Non-recursive; it is constructed
/// when the library loads and shared by every conversion of the process.
extern TKW_EXPORT PRXMutex g_TKWConvertMutex;
