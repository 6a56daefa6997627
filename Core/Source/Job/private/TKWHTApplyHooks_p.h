#pragma once

// The declared-expression initialisers that a contract job's apply runs on the measurement job's
// tables. They belong to the conversion folder above the job services, so it sets them while the
// library loads (Core/Source/Conversion/TKWHTApplyMakers.cpp).

#include "KDSTable.h"

namespace tkwjob {

using DeclareTableInitialiser = void (*)(KDSTable table);

struct HTApplyDeclareInitialisers
{
    DeclareTableInitialiser fbfxNormItems = nullptr;
    DeclareTableInitialiser fbfxLMMDetails = nullptr;
    DeclareTableInitialiser csxmLMMDetails = nullptr;
};

void setHTApplyDeclareInitialisers(const HTApplyDeclareInitialisers &initialisers);
/// Throws PRXException when the library was built without them.
const HTApplyDeclareInitialisers &htApplyDeclareInitialisers();

} // namespace tkwjob
