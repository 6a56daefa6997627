#pragma once

#include "PRXBaseUpdateModelHandler.h"
#include "PRXEnums.h"

class IPRXBidDataProvider;
class IPRXContextService;
class PRXClassificationConfig;
class PRXNewBidUpdateService;

/// The handler of a bid file. Its load path copies the old data, leaving out
/// getBidUpdateIgnoreTables, then runs afterBidModelUpdate with both models filled.
class PRX_EXPORT PRXUpdateNewBidModelHandler : public PRXBaseUpdateModelHandler
{
public:
    PRXUpdateNewBidModelHandler(PRXBidType bidType, IPRXContextService *context,
                                PRXClassificationConfig *bidClassificationConfig, IPRXBidDataProvider *provider,
                                PRXNewBidUpdateService *service);
    ~PRXUpdateNewBidModelHandler() override;

    bool doUpdateInLoad() override;

    /// Tables the copy leaves as the template has them; none.
    virtual QStringList getBidUpdateIgnoreTables();
    /// Runs after the copy, both models filled; the framework's does nothing.
    virtual void afterBidModelUpdate();

    PRXBidType getBidType() const;
    IPRXContextService *getContextService() const;
    PRXClassificationConfig *getBidClassificationConfig() const;
    IPRXBidDataProvider *getBidDataProvider() const;
    PRXNewBidUpdateService *getBidUpdateService() const;

private:
    PRXBidType m_bidType;
    IPRXContextService *m_context;
    PRXClassificationConfig *m_classificationConfig;
    IPRXBidDataProvider *m_provider;
    PRXNewBidUpdateService *m_bidService;
};
