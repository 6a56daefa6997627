// A step of the demo: every unit's resources are merged into the bid's resource summary, which is
// then printed as the user reads it.

#include "DemoResourceRows.h"
#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostException.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

namespace {

// Runs after the units are open, because findJobService is asked for each of them and a null
// answer ends the step.
void mergeResources(DemoSession &session)
{
    const KDSModel bid = session.bidProjectService->getProjModel();
    for (int unitID : qAsConst(session.unitIDs)) {
        IPRXJobService *job = session.bidProjectService->findJobService(unitID);
        if (!job)
            throw HostException(QStringLiteral("the unit of bid node %1 is not open").arg(unitID));
        // Merges one unit at a time, so the units earlier in the list have already been through
        // the merge when a later one fails.
        if (!session.bidProjectService->syncJobResToBid(bid, job->getJobProjectService()->getProjModel(), unitID))
            throw HostException(QStringLiteral("the resources of bid node %1 do not merge into the bid").arg(unitID));
    }
    const KDSTable resources = DemoResourceRows::summary(bid);
    // Counted after all merges, to show how much was combined: a resource shared by three units
    // adds 3 to the details but only 1 to the rows.
    int details = 0;
    for (int i = 0; i < resources.recordCount(); ++i)
        details += resources[i].findField(pfnResourceDetail).asTable().recordCount();
    *session.out << "Resource summary: " << details << " unit resources merged into " << resources.recordCount()
                 << " rows (each unit with its market rate of the current period):\n";
    for (int i = 0; i < resources.recordCount(); ++i)
        *session.out << DemoResourceRows::rowText(bid, resources[i], QStringLiteral("  ")) << '\n';
}

// Placed between opening the units at 400 and the live edit at 600, which looks for a summary row
// with more than one detail and finds it only after this merge.
const bool registered = DemoSteps::add(500, "merge the units' resources into the bid's resource summary", &mergeResources);

} // namespace
