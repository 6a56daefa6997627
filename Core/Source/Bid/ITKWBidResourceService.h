#pragma once

#include "KDSModel.h"
#include "TKWService_export.h"

class IPRXProjectService;
class IPRXProgressForm;
class TKWBidResouceServicePlugin;

/// The editing of a bid's resource summary: the user edits a temp model, and the edits are applied
/// to the bid and to every unit project that holds the resource.
class TKW_EXPORT ITKWBidResourceService
{
public:
    virtual ~ITKWBidResourceService() = default;
    /// The model the user edits (a handle to the service's one).
    virtual KDSModel getTempModel() = 0;
    /// Applies the edits to the bid and to its jobs.
    virtual void syncModifyToJobs() = 0;
    /// The form the apply reports its progress on (borrowed; null for none).
    virtual void setProgress(IPRXProgressForm *progress) = 0;
    /// Whether anything was edited since the last load.
    virtual bool isModified() = 0;
    /// Reloads the temp model from the bid.
    virtual void updateTempModel() = 0;
    /// Null before initBidResServicePlugin.
    virtual TKWBidResouceServicePlugin *getBidResServicePlugin() = 0;
};
