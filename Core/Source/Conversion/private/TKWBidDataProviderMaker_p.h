#pragma once

// The new-bid wizard reads bids into the product's bid data provider, a class of the bid services
// above the conversion. The bid services set its maker while the library loads (TKWBidMakers.cpp).

#include <memory>

class IPRXBidDataProvider;

namespace tkwconversion {

using BidDataProviderMaker = std::unique_ptr<IPRXBidDataProvider> (*)();
void setBidDataProviderMaker(BidDataProviderMaker maker);
/// A new product bid data provider; throws a PRXException when no maker was set.
std::unique_ptr<IPRXBidDataProvider> makeBidDataProvider();

} // namespace tkwconversion
