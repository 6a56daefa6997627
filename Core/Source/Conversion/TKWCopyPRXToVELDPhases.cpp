// The two conversion phases of a copy object. The copy frame (TKWCopyPRXToVELD::transitionModel) calls
// them at their places; their bodies are filled by the phases: phase A (contract fields, declare fields,
// resources, cost indexes, gross-rate types, options, and the before-/after-copy plug-in events) and
// phase B (the bid's change-type nodes, the function data, the summary, locked rates, original field
// values, IIF base quantities, and the after-deal/after-transfer plug-in events).

#include "TKWCopyPRXToVELD.h"

void TKWCopyPRXToVELD::copyModelData(KDSModel, KDSModel)
{
    // filled by the phase: phase A
}

void TKWCopyPRXToVELD::dealModelData(KDSModel, KDSModel)
{
    // filled by the phase: phase B
}
