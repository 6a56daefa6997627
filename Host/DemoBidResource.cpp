// A step of the demo: the bid's resource summary edited once at the bid level. The market rate of one
// resource is raised in the editing model, the edit is applied to the bid and to every unit that holds
// the resource, and the units are merged into the summary again, which now shows the new rate.

#include "DemoResourceRows.h"
#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostException.h"
#include "IPRXBidProjectService.h"
#include "IPRXBidServiceContioner.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "KDSField.h"
#include "KDSTable.h"
#include "PRXBaseBidServiceContioner.h"
#include "PRXBidResourceService.h"
#include "PRXNameConsts.h"

#include <cmath>

namespace {

// The first resource that more than one unit holds.
KDSRecord sharedResource(const KDSTable &resources)
{
    for (int i = 0; i < resources.recordCount(); ++i) {
        if (resources[i].findField(pfnResourceDetail).asTable().recordCount() > 1)
            return resources[i];
    }
    throw HostException(QStringLiteral("no resource of the bid's summary is held by two units"));
}

void editBidResource(DemoSession &session)
{
    auto *container = dynamic_cast<PRXBaseBidServiceContioner *>(session.bidService->getBidServiceContioner());
    PRXBidResourceService *service = container ? container->getBidResourceService() : nullptr;
    if (!service)
        throw HostException(QStringLiteral("the plug-in gives no bid resource editing service"));
    service->setProgress(session.progress);
    service->updateTempModel();
    KDSRecord resource = sharedResource(service->getTempModel().findTable(dbnBusinessDB, ptnResource));
    const double oldRate = resource.asFloat(QStringLiteral("MarketRate"));
    const double newRate = std::round(oldRate * 105) / 100;
    resource.setValue(QStringLiteral("MarketRate"), newRate);
    *session.out << "Bid-level resource edit: " << resource.asString(QStringLiteral("Code")) << ' '
                 << resource.asString(QStringLiteral("Description")) << ", market rate " << DemoResourceRows::amountText(oldRate)
                 << " -> " << DemoResourceRows::amountText(newRate) << (service->isModified() ? "" : " (not noted!)") << '\n';
    service->syncModifyToJobs();

    const KDSModel bid = session.bidProjectService->getProjModel();
    const KDSTable details = resource.findField(pfnResourceDetail).asTable();
    *session.out << "  in the units that hold it:\n";
    for (int i = 0; i < details.recordCount(); ++i) {
        const int unitID = details[i].asInteger(QStringLiteral("BidNodeID"));
        IPRXJobService *job = session.bidProjectService->findJobService(unitID);
        if (!job)
            throw HostException(QStringLiteral("the unit of bid node %1 is no longer open").arg(unitID));
        const KDSRecord jobResource = job->getJobProjectService()->getProjModel().findTable(dbnBusinessDB, ptnResource)
                                          .findByID(details[i].asInteger(QStringLiteral("ResID")));
        const KDSRecord node = bid.findTable(dbnBusinessDB, ptnBidNode).findByID(unitID);
        *session.out << "    " << node.asString(QStringLiteral("NodeName")) << ": market rate "
                     << DemoResourceRows::amountText(jobResource.asFloat(QStringLiteral("MarketRate")))
                     << (jobResource.isNull(QStringLiteral("JL_CurPeriodMarketRate"))
                             ? ", its rate of the current period cleared to follow the bid"
                             : "")
                     << '\n';
    }
    // the summary is brought up to date from the units, as after any edit of theirs
    for (int unitID : qAsConst(session.unitIDs)) {
        IPRXJobService *job = session.bidProjectService->findJobService(unitID);
        if (job && !session.bidProjectService->syncJobResToBid(bid, job->getJobProjectService()->getProjModel(), unitID))
            throw HostException(QStringLiteral("the resources of bid node %1 do not merge into the bid").arg(unitID));
    }
    const KDSRecord row = DemoResourceRows::rowOf(bid, details[0].asInteger(QStringLiteral("BidNodeID")),
                                                  details[0].asInteger(QStringLiteral("ResID")));
    if (row.isNull())
        throw HostException(QStringLiteral("the edited resource left the bid's resource summary"));
    *session.out << "  its row of the bid's resource summary:\n" << DemoResourceRows::rowText(bid, row, QStringLiteral("    ")) << '\n';
}

const bool registered = DemoSteps::add(800, "edit a resource of the bid's resource summary", &editBidResource);

} // namespace
