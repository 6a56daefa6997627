/*
 * Anchors the virtual destructor, which makes deleting through a base pointer valid.
 */
#include "VNONoRefCountObject.h"

VNONoRefCountObject::~VNONoRefCountObject() = default;
