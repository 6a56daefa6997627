// The declared-expression initialisers of this folder, handed to the contract job's apply in the job
// services below while the library loads.

#include "TKWDeclareUtils_p.h"
#include "TKWHTApplyHooks_p.h"

namespace {

bool registerHTApplyMakers()
{
    tkwjob::HTApplyDeclareInitialisers initialisers;
    initialisers.fbfxNormItems = &TKWDeclareUtils::initFBFXNormItemDeclareExpr;
    initialisers.fbfxLMMDetails = &TKWDeclareUtils::initFBFXLMMDetailDeclareExpr;
    initialisers.csxmLMMDetails = &TKWDeclareUtils::initCSXMLMMDetailDeclareExpr;
    tkwjob::setHTApplyDeclareInitialisers(initialisers);
    return true;
}

const bool c_htApplyMakersRegistered = registerHTApplyMakers();

} // namespace
