/*
 * Fills the new bid model from the old one with a table copy that subclasses shape at two points:
 * the tables to leave out and a step after the copy. The pointers given to the constructor are
 * kept but not deleted here, so their objects must outlive their use through the handler.
 */
#include "PRXUpdateNewBidModelHandler.h"

#include "PRXNewBidUpdateService.h"

PRXUpdateNewBidModelHandler::PRXUpdateNewBidModelHandler(PRXBidType bidType, IPRXContextService *context,
                                                         PRXClassificationConfig *bidClassificationConfig,
                                                         IPRXBidDataProvider *provider, PRXNewBidUpdateService *service)
    : PRXBaseUpdateModelHandler(service)
    , m_bidType(bidType)
    , m_context(context)
    , m_classificationConfig(bidClassificationConfig)
    , m_provider(provider)
    , m_bidService(service)
{
}

PRXUpdateNewBidModelHandler::~PRXUpdateNewBidModelHandler() = default;

bool PRXUpdateNewBidModelHandler::doUpdateInLoad()
{
    copyModelData(getOldModel(), getNewModel(), getBidUpdateIgnoreTables());
    // Must follow the copy: an override may rely on the old data being in the new model.
    afterBidModelUpdate();
    // This path never answers false; a failure leaves it as an exception.
    return true;
}

QStringList PRXUpdateNewBidModelHandler::getBidUpdateIgnoreTables() { return QStringList(); }
void PRXUpdateNewBidModelHandler::afterBidModelUpdate() {}
PRXBidType PRXUpdateNewBidModelHandler::getBidType() const { return m_bidType; }
IPRXContextService *PRXUpdateNewBidModelHandler::getContextService() const { return m_context; }
PRXClassificationConfig *PRXUpdateNewBidModelHandler::getBidClassificationConfig() const { return m_classificationConfig; }
IPRXBidDataProvider *PRXUpdateNewBidModelHandler::getBidDataProvider() const { return m_provider; }
PRXNewBidUpdateService *PRXUpdateNewBidModelHandler::getBidUpdateService() const { return m_bidService; }
