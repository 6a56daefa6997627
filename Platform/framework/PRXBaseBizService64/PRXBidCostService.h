#pragma once

#include "IPRXBidCostService.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSView.h"

#include <QString>
#include <QVector>

#include <memory>

class IPRXBidProjectService;
class IPRXServicePlugin;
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

    virtual IPRXServicePlugin *getServicePlugin();
    /// A fresh bid cost model from its template: the core folder's "KDSFiles/Bid/JL_BidCost.KDS".
    virtual KDSModel loadBidCostModel();
    /// The full path of the BidCost table's schema file: the core folder's "KDFFiles/Bid/JL_BidCost.KDF".
    virtual QString getBidCostSchemaFile();
    /// Rebuilds the BidCost table of the model for the subtree of the bid node; the framework only
    /// empties it.
    virtual void buildBidCostTable(KDSRecord bidNode, KDSModel bidCostModel);
    /// The node whose table is wanted; a null record stands for the bid's root.
    virtual void setBidNodeRecord(KDSRecord bidNode);
    /// One view of every BidCost row of the last refresh's model, in table order; none before.
    virtual QVector<KDSView> getBidCostViews();
    /// getBidCostSchemaFile, as a grid asks for it.
    virtual QString getKDFFile();
    virtual QString getBidCostAnalysisKDSFilePath();

    /// Loads the model on first use and rebuilds the table for the kept bid node; answers the model.
    KDSModel refresh();
    /// The model of the last refresh; null before.
    KDSModel getBidCostModel() const;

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
