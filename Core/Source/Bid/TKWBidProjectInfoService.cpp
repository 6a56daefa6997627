/*
 * Picks the title and information views of a bid by its type, reading both from the business
 * database of the project model.
 */
#include "TKWBidProjectInfoService.h"

#include "IPRXBidInfo.h"
#include "IPRXBidProjectService.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

TKWBidProjectInfoService::TKWBidProjectInfoService(IPRXBidProjectService *projectService)
    : PRXBidProjectInfoService(projectService)
{
}

TKWBidProjectInfoService::~TKWBidProjectInfoService() = default;

VNOVector<KDSView> TKWBidProjectInfoService::getProjectInfoViews()
{
    IPRXBidProjectService *projectService = getBidProjectService();
    IPRXBidInfo *bidInfo = projectService ? projectService->getBidInfo() : nullptr;
    // A missing service or bid info gives -1, which matches no accepted type; the early return
    // therefore also guarantees that projectService is not null below.
    const int bidType = bidInfo ? bidInfo->getBidType() : -1;
    if (bidType != 1 && bidType != 2 && bidType != 5)
        return {};
    const KDSModel bid = projectService->getProjModel();
    return {bid.findTable(dbnBusinessDB, ptnProjectInfoTitle).createView(QStringLiteral("ProjectInfoTitleID = 1"), nullptr),
            bid.findTable(dbnBusinessDB, ptnProjectInfo).createView(QStringLiteral("Visible = true"), nullptr)};
}
