/*
 * Loads the bid cost model on the first refresh, has its cost table rebuilt for one node, and
 * offers the rows as a view. refresh has to come first: until then there is no model and
 * getBidCostViews answers an empty list. The model is kept between refreshes while the table is
 * rebuilt each time.
 */
#include "PRXBidCostService.h"

#include "IPRXBidProjectService.h"
#include "IPRXServicePlugin.h"
#include "KDSDatabase.h"
#include "KDSTable.h"
#include "PRXBizServiceMakers_p.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "VNOFileUtils.h"

PRXBidCostService::PRXBidCostService(IPRXBidProjectService *projectService)
    : m_projectService(projectService)
{
}

PRXBidCostService::~PRXBidCostService() = default;

QString PRXBidCostService::joinPath(const QString &folder, const QString &relativeName)
{
    // The two texts are joined as they stand, so the folder has to end with a separator.
    return normalizePath(folder + relativeName);
}

IPRXServicePlugin *PRXBidCostService::getServicePlugin() { return m_plugin.get(); }
IPRXBidProjectService *PRXBidCostService::getBidProjectService() const { return m_projectService; }
KDSRecord PRXBidCostService::getBidNodeRecord() const { return m_bidNode; }
void PRXBidCostService::setBidNodeRecord(KDSRecord bidNode) { m_bidNode = bidNode; }
KDSModel PRXBidCostService::getBidCostModel() const { return m_model; }

void PRXBidCostService::LoadServicePlugin(IVNOBizServiveRegionPluginFacade *facade)
{
    // The assignment deletes the previous plug-in, so a pointer obtained earlier from
    // getServicePlugin is no longer valid.
    m_plugin = PRXBizServiceMakers::required(PRXBizServiceMakers::instance().subServicePlugin,
                                             "sub-service plug-ins")(facade, "PRXBidCostService");
}

KDSModel PRXBidCostService::loadBidCostModel()
{
    return PRXShareKDSUtils::loadKDSModel(getBidCostAnalysisKDSFilePath(), true, false, false, false);
}

QString PRXBidCostService::getBidCostSchemaFile()
{
    return joinPath(PRXInstallPathUtils::getYFMCoreKDFPath(), QStringLiteral("Bid/JL_BidCost.KDF"));
}

QString PRXBidCostService::getKDFFile() { return getBidCostSchemaFile(); }

QString PRXBidCostService::getBidCostAnalysisKDSFilePath()
{
    return joinPath(PRXInstallPathUtils::getYFMCoreKDSPath(), QStringLiteral("Bid/JL_BidCost.KDS"));
}

void PRXBidCostService::buildBidCostTable(KDSRecord, KDSModel bidCostModel)
{
    KDSTable costs = bidCostModel.findTable(dbnBusinessDB, ptnBidCost);
    if (!costs.isNull())
        costs.clear();
}

KDSRecord PRXBidCostService::rootNode() const
{
    if (!m_bidNode.isNull() || !m_projectService)
        return m_bidNode;
    const KDSTable nodes = m_projectService->getProjModel().findTable(dbnBusinessDB, ptnBidNode);
    for (int i = 0; !nodes.isNull() && i < nodes.recordCount(); ++i) {
        // The first record in table order whose pfnPID is null is the root. If there is none, or
        // no node table, the null record below goes on to buildBidCostTable, and an override must
        // cope with it.
        if (nodes.record(i).isNull(pfnPID))
            return nodes.record(i);
    }
    return KDSRecord();
}

KDSModel PRXBidCostService::refresh()
{
    if (m_model.isNull())
        m_model = loadBidCostModel();
    // The root found here is not stored in m_bidNode, so it is looked up anew on each refresh and
    // follows changes of the project model.
    buildBidCostTable(rootNode(), m_model);
    return m_model;
}

QVector<KDSView> PRXBidCostService::getBidCostViews()
{
    // No model yet and a model without the cost table are treated alike: both give no views.
    const KDSTable costs = m_model.isNull() ? KDSTable() : m_model.findTable(dbnBusinessDB, ptnBidCost);
    if (costs.isNull())
        return {};
    return {costs.createView(QString())};
}
