#pragma once

// The new-project service and the copy classes need two things of the bid services above them: the
// product's bid data provider built over a pricing provider, and the merge of a converted job's
// resources into the bid's resource summary. The bid services set both while the library loads
// (TKWBidMakers.cpp); using one that nobody set throws a PRXException.

#include "KDSModel.h"
#include "TKWService_export.h"

class IPRXBidDataProvider;
class ITKWBidDataProvider;

namespace tkwconversion {

using TKWProviderFromPRXMaker = ITKWBidDataProvider *(*)(IPRXBidDataProvider *source);
using JobResourcesToBid = void (*)(const KDSModel &bid, const KDSModel &job, int bidNodeId);

void setTKWProviderFromPRXMaker(TKWProviderFromPRXMaker maker);
/// Exported for the tests, which put a failing merge in its place.
TKW_EXPORT void setJobResourcesToBid(JobResourcesToBid merge);

/// A new product provider over the project of source; the caller owns it.
ITKWBidDataProvider *makeTKWProviderFromPRX(IPRXBidDataProvider *source);
/// Merges every resource of the job into the bid's resource summary under the bid node.
void syncJobResourcesToBid(const KDSModel &bid, const KDSModel &job, int bidNodeId);

} // namespace tkwconversion
