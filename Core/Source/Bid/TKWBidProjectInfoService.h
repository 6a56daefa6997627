#pragma once

#include "PRXBidProjectInfoService.h"
#include "TKWService_export.h"

/// The project information of a measurement bid.
class TKW_EXPORT TKWBidProjectInfoService : public PRXBidProjectInfoService
{
public:
    explicit TKWBidProjectInfoService(IPRXBidProjectService *projectService);
    ~TKWBidProjectInfoService() override;

    /// For bid types 1, 2 and 5: the title view ("ProjectInfoTitleID = 1"), then the visible
    /// information rows; for any other type none.
    VNOVector<KDSView> getProjectInfoViews() override;
};
