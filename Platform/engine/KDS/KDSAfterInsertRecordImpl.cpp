/*
 * Gives the insert sink's virtual destructor its single out-of-line definition.
 */
#include "KDSAfterInsertRecordImpl.h"

KDSAfterInsertRecordImpl::~KDSAfterInsertRecordImpl() = default;
