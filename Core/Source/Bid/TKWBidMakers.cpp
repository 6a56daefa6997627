// The bid services hand the job and conversion services below them what those need of the bid while
// the library loads, before any service can be made: the merge of a job resource into the bid's
// resource summary, and the maker of the product's bid data provider; the new-project service the same
// over a pricing project, and the merge of a whole job.

#include "TKWBidDataProvider.h"
#include "TKWBidDataProviderMaker_p.h"
#include "TKWConversionBidHooks_p.h"
#include "TKWResourceSinkUtils_p.h"
#include "TKWSyncJobResToBid.h"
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
    // The new-project service: its provider over a pricing project, and each unit's resources merged
    // into the bid.
    tkwconversion::setTKWProviderFromPRXMaker([](IPRXBidDataProvider *source) -> ITKWBidDataProvider * {
        if (!source)
            return nullptr;
        auto provider = std::make_unique<TKWBidDataProvider>(source);
        const QString bidFile = source->getBidFile();
        if (!bidFile.isEmpty() && !provider->loadFromFile(bidFile, true))
            return nullptr;
        return provider.release();
    });
    tkwconversion::setJobResourcesToBid(&TKWSyncJobResToBid::syncAllJobResToBid);
    return true;
}

const bool c_bidMakersRegistered = registerBidMakers();

} // namespace
