/*
 * Defines the sink base's virtual destructor out of line, in one translation unit.
 */
#include "KDSAfterUpdateFieldImpl.h"

KDSAfterUpdateFieldImpl::~KDSAfterUpdateFieldImpl() = default;
