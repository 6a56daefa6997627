#pragma once

#include "IPRXAfterJobUpdatePlugin.h"
#include "KDSRecord.h"
#include "TKWService_export.h"

class IPRXContextService;

/// Runs after a job of a bid was upgraded: the gross-rate dictionary and the cost indexes of the
/// data templates, the input amounts of the other items, the declared percentages and base amounts,
/// and the actual percentages of the measure bills.
class TKW_EXPORT TKWAfterJobUpdatePlugin : public IPRXAfterJobUpdatePlugin
{
public:
    /// The context service is borrowed; the bid node record is the job's row in the new bid model
    /// (null when the bid has none: the job then counts as inside the contract).
    TKWAfterJobUpdatePlugin(IPRXContextService *context, KDSRecord bidNode);
    ~TKWAfterJobUpdatePlugin() override;

    /// The four steps, in this order.
    void doAfterJobUpdate(IPRXJobDataProvider *provider, KDSModel jobModel) override;

    void importGrossRateAndCostIndex(KDSModel jobModel);
    static void initOtherItemInputAmounts(KDSModel jobModel);
    static void initDeclarePercentsAndSums(KDSModel jobModel);
    static void copyPercentToActualPercent(KDSModel jobModel);

    /// c_sCostIndexHTWKDS for a job outside the contract (its node's JL_HTType not 0), else
    /// c_sCostIndexKDS.
    QString costIndexFileName() const;

private:
    IPRXContextService *m_context;
    KDSRecord m_bidNode;
};
