#pragma once

#include "PRXBidCostService.h"
#include "TKWService_export.h"

class ITKWBidProjectService;

/// The bid cost table of a measurement bid: one row per bid node with its contract amount and its
/// per-period cost details, the subtotals of the units inside and outside the contract, a total row
/// and outline numbers. The framework base decides when the table is built and for which node.
class TKW_EXPORT TKWBidCostService : public PRXBidCostService
{
public:
    explicit TKWBidCostService(IPRXBidProjectService *projectService);
    ~TKWBidCostService() override;

    /// The region's file of the key "TKWBidCost", else the region's "Bid\JL_BidCost.KDS", else the
    /// core folder's.
    KDSModel loadBidCostModel() override;
    /// The region's file of the name the product plug-in gives, else the core schema folder's.
    QString getBidCostSchemaFile() override;
    /// Rebuilds BidCost for the subtree of the bid node in one update bracket (cancelled when an
    /// exception passes). The rows the table adds (subtotals, the spacer row, the total) get ids above
    /// every bid node id, and every id is given the same way on each build, so that an added row never
    /// passes for a node and two builds of one bid give one table.
    void buildBidCostTable(KDSRecord bidNode, KDSModel bidCostModel) override;

private:
    ITKWBidProjectService *m_tkwBidProjectService;
};
