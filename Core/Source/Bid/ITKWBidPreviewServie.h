#pragma once

#include "IPRXBidPreviewService.h"
#include "KDSView.h"
#include "TKWService_export.h"
#include "VNOVector.h"

#include <QString>

/// The preview of a measurement bid, with its image-progress schedule.
class TKW_EXPORT ITKWBidPreviewServie : public virtual IPRXBidPreviewService
{
public:
    /// The full path of the schedule grid's schema.
    virtual QString getScheduleSchemaPath() = 0;
    /// The period view (newest period first), then the schedule view.
    virtual VNOVector<KDSView> getScheduleViews() = 0;
};
