/*
 * Defines the destructor out of line, giving the interface's vtable one home.
 */
#include "KDSRecordFilterEvent.h"

KDSRecordFilterEvent::~KDSRecordFilterEvent() = default;
