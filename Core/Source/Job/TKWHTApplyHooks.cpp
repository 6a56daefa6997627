#include "TKWHTApplyHooks_p.h"

#include "PRXException.h"

namespace tkwjob {

namespace {
// constant-initialised, so what another file's static initialiser sets is never overwritten
HTApplyDeclareInitialisers s_initialisers;
} // namespace

void setHTApplyDeclareInitialisers(const HTApplyDeclareInitialisers &initialisers)
{
    s_initialisers = initialisers;
}

const HTApplyDeclareInitialisers &htApplyDeclareInitialisers()
{
    if (!s_initialisers.fbfxNormItems || !s_initialisers.fbfxLMMDetails || !s_initialisers.csxmLMMDetails)
        throw PRXException(QStringLiteral("The plug-in was built without the declared expressions of the contract "
                                          "job's apply"),
                           -1);
    return s_initialisers;
}

} // namespace tkwjob
