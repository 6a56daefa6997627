// The bid services hand the job and conversion services below them what those need of the bid while
// the library loads, before any service can be made: the merge of a job resource into the bid's
// resource summary, and the maker of the product's bid data provider.

#include "TKWBidDataProvider.h"
#include "TKWBidDataProviderMaker_p.h"
#include "TKWResourceSinkUtils_p.h"
#include "TKWSyncJobResToBidContext.h"

namespace {

bool registerBidMakers()
{
    tkwjob::setJobResourcePush([](const KDSModel &bid, int bidNodeId, const KDSRecord &resource) {
        TKWSyncJobResToBidContext context(bid, bidNodeId, resource.table().model(), resource, true);
        context.syncCurrentJobRes();
    });
    tkwconversion::setBidDataProviderMaker([]() -> std::unique_ptr<IPRXBidDataProvider> {
        return std::make_unique<TKWBidDataProvider>();
    });
    return true;
}

const bool c_bidMakersRegistered = registerBidMakers();

} // namespace
