#pragma once

#include "IPRXService.h"
#include "KDSModel.h"

#include <QString>

class IPRXBidDataProvider;
class IPRXBidProjectService;
class IPRXBidServiceContioner;

/// The service through which the host opens a bid project.
class PRX_EXPORT IPRXBidService : public virtual IPRXService
{
public:
    /// Made on first request and kept; released with the bid service.
    virtual IPRXBidProjectService *getBidProjectService() = 0;
    /// Made on first request and kept; released with the bid service.
    virtual IPRXBidServiceContioner *getBidServiceContioner() = 0;
    /// Opens the bid: the model is the one given, or, when that is null, the bid file at the path (the
    /// provider's bid file when the path is empty). The bid service takes the provider over, also when
    /// the opening fails. The framework does not act on the two flags.
    virtual bool open(IPRXBidDataProvider *provider, const QString &path, const QString &password, bool isReadOnly,
                      KDSModel model, bool isShowProgress) = 0;
};
