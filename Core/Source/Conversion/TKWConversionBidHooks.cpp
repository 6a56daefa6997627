/*
 * Two process-wide function pointers connect the conversion to a provider maker and a resource
 * merge installed from outside; each call forwards its arguments to the stored function and throws
 * PRXException while none is stored.
 */
#include "TKWConversionBidHooks_p.h"

#include "PRXException.h"

#include <atomic>

namespace tkwconversion {

namespace {

// Set once while the library loads, read from worker threads afterwards.
std::atomic<TKWProviderFromPRXMaker> s_providerMaker{nullptr};
std::atomic<JobResourcesToBid> s_jobResourcesToBid{nullptr};

} // namespace

void setTKWProviderFromPRXMaker(TKWProviderFromPRXMaker maker) { s_providerMaker.store(maker); }
void setJobResourcesToBid(JobResourcesToBid merge) { s_jobResourcesToBid.store(merge); }

ITKWBidDataProvider *makeTKWProviderFromPRX(IPRXBidDataProvider *source)
{
    const TKWProviderFromPRXMaker maker = s_providerMaker.load();
    if (!maker)
        throw PRXException(QStringLiteral("no maker of the measurement bid data provider is set"), -1);
    return maker(source);
}

void syncJobResourcesToBid(const KDSModel &bid, const KDSModel &job, int bidNodeId)
{
    // Loaded once into a local, so the pointer tested for null is the one called, even if a setter
    // stores another in between.
    const JobResourcesToBid merge = s_jobResourcesToBid.load();
    if (!merge)
        throw PRXException(QStringLiteral("no merge of job resources into the bid is set"), -1);
    merge(bid, job, bidNodeId);
}

} // namespace tkwconversion
