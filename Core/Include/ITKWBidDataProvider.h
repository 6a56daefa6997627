#pragma once

#include "IPRXBidDataProvider.h"
#include "TKWService_export.h"

#include <QString>

class IPRXJobFileInfo;

/// The files of a measurement bid: the framework's bid files plus, for every job, its contract file
/// (the contract copy of the job beside its job file), found by job id.
class TKW_EXPORT ITKWBidDataProvider : public virtual IPRXBidDataProvider
{
public:
    /// The contract-file info at that position; throws PRXException (code -1) outside the list.
    virtual IPRXJobFileInfo *getJobHTFileInfos(int index) = 0;
    /// The first contract-file info of the job; null when there is none.
    virtual IPRXJobFileInfo *findJobHTFileInfo(int jobID) = 0;
    /// A new contract-file info for the job in the folder, not added to the list; it belongs to the
    /// caller.
    virtual IPRXJobFileInfo *createJobHTFileInfo(const QString &folder, int jobID) = 0;
    /// Drops the bid's imported nodes, then rebuilds every file info from the bid model.
    virtual void initFileInfos() = 0;
};
