#pragma once

#include "IPRXBidCostService.h"

#include <memory>

class IPRXBidProjectService;
class IVNOBizServiveRegionPluginFacade;

/// The framework's bid cost service. It decides when the model is loaded (on the first refresh) and
/// for which node the table is rebuilt (the node given to setBidNodeRecord, else the bid's root), and
/// makes the grid's views. Its own table is bare: the BidCost table emptied, one row per node is a
/// product's (derived classes override loadBidCostModel, getBidCostSchemaFile and buildBidCostTable).
/// Every path it answers is built with "/".
class PRX_EXPORT PRXBidCostService : public virtual IPRXBidCostService
{
public:
    explicit PRXBidCostService(IPRXBidProjectService *projectService);
    ~PRXBidCostService() override;
    PRXBidCostService(const PRXBidCostService &) = delete;
    PRXBidCostService &operator=(const PRXBidCostService &) = delete;

    IPRXServicePlugin *getServicePlugin() override;
    /// The core folder's "KDSFiles/Bid/JL_BidCost.KDS".
    KDSModel loadBidCostModel() override;
    /// The core folder's "KDFFiles/Bid/JL_BidCost.KDF".
    QString getBidCostSchemaFile() override;
    /// Empties the BidCost table of the model (the framework builds no rows).
    void buildBidCostTable(KDSRecord bidNode, KDSModel bidCostModel) override;
    void setBidNodeRecord(KDSRecord bidNode) override;
    /// One view of every BidCost row of the last refresh's model, in table order; none before.
    QVector<KDSView> getBidCostViews() override;
    /// getBidCostSchemaFile, as a grid asks for it.
    QString getKDFFile() override;
    QString getBidCostAnalysisKDSFilePath() override;
    KDSModel refresh() override;
    KDSModel getBidCostModel() override;

    /// Makes the service's plug-in on the facade (a later call replaces it).
    void LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade);
    IPRXBidProjectService *getBidProjectService() const;
    /// The node given to setBidNodeRecord (null when none was given).
    KDSRecord getBidNodeRecord() const;

    /// The folder and the relative name joined, every "\" turned into "/" (template texts carry
    /// Windows-style separators).
    static QString joinPath(const QString &folder, const QString &relativeName);

private:
    KDSRecord rootNode() const;

    IPRXBidProjectService *m_projectService;
    std::unique_ptr<IPRXServicePlugin> m_plugin;
    KDSRecord m_bidNode;
    KDSModel m_model;
};
