#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSView.h"
#include "prx_export.h"

#include <QString>
#include <QVector>

class IPRXServicePlugin;

/// The bid cost table of a bid (a sub-service of the bid service container): a model of its own,
/// loaded from a template, whose BidCost table is rebuilt for a bid node.
class PRX_EXPORT IPRXBidCostService
{
public:
    virtual ~IPRXBidCostService() = default;
    virtual IPRXServicePlugin *getServicePlugin() = 0;
    /// A fresh bid cost model from its template.
    virtual KDSModel loadBidCostModel() = 0;
    /// The full path of the BidCost table's schema file.
    virtual QString getBidCostSchemaFile() = 0;
    /// Rebuilds the BidCost table of the model for the subtree of the bid node.
    virtual void buildBidCostTable(KDSRecord bidNode, KDSModel bidCostModel) = 0;
    /// The node whose table is wanted; a null record stands for the bid's root.
    virtual void setBidNodeRecord(KDSRecord bidNode) = 0;
    /// The views a grid shows the table through (after refresh).
    virtual QVector<KDSView> getBidCostViews() = 0;
    virtual QString getKDFFile() = 0;
    virtual QString getBidCostAnalysisKDSFilePath() = 0;

    /// Loads the model on first use and rebuilds the table for the kept bid node; answers the model.
    virtual KDSModel refresh() = 0;
    /// The model of the last refresh; null before.
    virtual KDSModel getBidCostModel() = 0;
};
