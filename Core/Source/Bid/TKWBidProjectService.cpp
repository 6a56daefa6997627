/*
 * Runs a measurement bid as a project: it creates the plug-in, option and function-data services,
 * adds bid nodes, chooses job templates and passes job resources up to the bid. The service
 * plug-in is made first and loaded by the base class, and only then registers its region plug-in.
 * Load-rate options live in the bid's option table, with defaults for reading when they are
 * absent. The product plug-in interface and the function-data service are looked up or made on
 * first use and then kept.
 */
#include "TKWBidProjectService.h"

#include "IPRXBidInfo.h"
#include "IPRXJobContextProxy.h"
#include "IPRXJobInfo.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "KDSField.h"
#include "KDSPropTable.h"
#include "PRXException.h"
#include "PRXNameConsts.h"
#include "PRXSysUtils.h"
#include "TKWBidOption.h"
#include "TKWBidProjectServicePlugin.h"
#include "TKWFuncDataService.h"
#include "TKWNewWizardConfig.h"
#include "TKWSyncJobResToBid.h"

namespace {

const QString c_sNodeType = QStringLiteral("NodeType");
const QString c_sNodeName = QStringLiteral("NodeName");
const QString c_sGUID = QStringLiteral("GUID");
const QString c_sIsLoadRate = QStringLiteral("IsLoadRate");
const QString c_sIsLoadTaxRate = QStringLiteral("IsLoadTaxRate");
const QString c_sIsLoadTaxRatio = QStringLiteral("IsLoadTaxRatio");

} // namespace

TKWBidProjectService::TKWBidProjectService(IPRXServiceFacade *facade, IPRXContextService *context, IPRXService *owner,
                                           IVNOBizServiveRegionPluginFacade *regionFacade)
    : PRXBaseBidProjectService(facade, context, owner, regionFacade)
    , m_wizardConfig(std::make_unique<TKWNewWizardConfig>())
{
    // The wizard configuration must be filled before getTemplateHashOfJob can look anything up in
    // it.
    m_wizardConfig->initData(context);
    m_isProductProject = true;
}

TKWBidProjectService::~TKWBidProjectService()
{
    m_tkwFacade = nullptr;
    m_tkwServicePlugin = nullptr;
}

IPRXBidProjectServicePlugin *TKWBidProjectService::initServicePlugin()
{
    auto *plugin = new TKWBidProjectServicePlugin(getRegionPluginFacade(), this);
    setServicePlugin(plugin);
    m_tkwServicePlugin = nullptr; // the cast of a replaced plug-in is stale
    return plugin;
}

void TKWBidProjectService::LoadServicePlugin()
{
    // The base call comes first because the plug-in fetched next must exist before it can
    // register; without one, the step is skipped.
    PRXBaseBidProjectService::LoadServicePlugin();
    if (IPRXBidProjectServicePlugin *plugin = getServicePlugin())
        plugin->doRegisterRegionPlugin();
}

IPRXBidOption *TKWBidProjectService::createBidOption()
{
    // The option is fully registered and loaded before it is released to the caller, so an
    // exception on the way frees it.
    auto option = std::make_unique<TKWBidOption>(this);
    option->registerRegionOptionFunctions();
    option->LoadServicePlugin(getRegionPluginFacade());
    return option.release();
}

bool TKWBidProjectService::getReadonly() { return false; }
int TKWBidProjectService::getProjectType() { return c_nTKWProjType; }

IPRXFuncDataService *TKWBidProjectService::getFuncDataService()
{
    if (!m_funcDataService) {
        // The member is assigned only after the plug-in has loaded; if loading throws, it stays
        // null and the next call starts over.
        auto service = std::make_unique<TKWFuncDataService>(this);
        service->LoadServicePlugin(getRegionPluginFacade());
        m_funcDataService = service.release();
    }
    return m_funcDataService;
}
void TKWBidProjectService::setFlag(bool flag) { m_flag = flag; }
bool TKWBidProjectService::getFlag() { return m_flag; }

void TKWBidProjectService::inheritHTType(KDSRecord bidNode)
{
    PRXBaseBidProjectService::inheritHTType(bidNode);
    // The parent's contract type overwrites whatever the base class set; a node without a parent
    // keeps the base result.
    const KDSRecord parent = bidNode.masterRecord(pfnPID);
    if (!parent.isNull())
        bidNode.setValue(pfnJL_HTType, parent.asInteger(pfnJL_HTType));
}

// The unnamed table argument is ignored: the node always goes into the project model's own bid
// node table. An empty record is returned when that table is missing, so callers must check for
// it.
KDSRecord TKWBidProjectService::addNewBidNode(QString &name, int parentID, int nodeType, int position, int id, KDSTable)
{
    KDSTable nodes = getProjModel().findTable(dbnBusinessDB, ptnBidNode);
    if (nodes.isNull())
        return KDSRecord();
    KDSRecord node = nodes.newRecord();
    // An id of -1 keeps the one the new record came with.
    if (id != -1)
        node.setID(id);
    node.setValue(c_sNodeType, nodeType);
    // The stored name is the one made unique among the nodes of that level, so it can differ from
    // the name asked for.
    node.setValue(c_sNodeName, createUniqueNameInSameLevel(parentID, nodeType, name, -1));
    QString guid = PRXSysUtils::getGUIDString();
    // Reduces the identifier to its bare digits, as in "{AB12-CD34}" becoming "AB12CD34".
    guid.remove(QLatin1Char('-'));
    guid.remove(QLatin1Char('{'));
    guid.remove(QLatin1Char('}'));
    node.setValue(c_sGUID, guid);
    node.setValue(pfnPID, parentID);
    node.setValue(pfnJL_ContractAmount, 0.0);
    // A position of -1 means the end of the table; any other value is passed on as the insert
    // index without a range check.
    if (position != -1)
        nodes.insert(position, node);
    else
        nodes.append(node);
    return node;
}

QString TKWBidProjectService::getTemplateHashOfJob(IPRXJobService *jobService)
{
    if (!jobService)
        return QString();
    const KDSRecord node = jobService->getJobProjectService()->getBidNodeRecord();
    const QString seriesID = jobService->getJobContextProxy()->getSeriesID();
    const int BQDBID = jobService->getJobInfo()->getBQDBID();
    // Any contract type other than 0 selects the outside-contract template; a missing node or a
    // table without the field counts as inside.
    const bool outsideContract = !node.isNull() && node.hasField(pfnJL_HTType) && node.asInteger(pfnJL_HTType) != 0;
    return outsideContract ? m_wizardConfig->getConfigHTWJobHash(seriesID, BQDBID)
                           : m_wizardConfig->getConfigJobHash(seriesID, BQDBID);
}

// The result is true whenever the merge returns, so a failure can reach the caller only as an
// exception.
bool TKWBidProjectService::syncJobResToBid(KDSModel bidModel, KDSModel jobModel, int bidNodeID)
{
    TKWSyncJobResToBid::syncAllJobResToBid(bidModel, jobModel, bidNodeID);
    return true;
}

ITKWBidProjectServicePlugin *TKWBidProjectService::getTKWServicePlugin()
{
    // The cast is cached until initServicePlugin resets it. A null result is not remembered, so
    // the cast is tried again on the next call.
    if (!m_tkwServicePlugin)
        m_tkwServicePlugin = dynamic_cast<ITKWBidProjectServicePlugin *>(getServicePlugin());
    return m_tkwServicePlugin;
}

// Bids of older files may lack the option record or one of its fields: the option then has its
// default, the answer the bid gives when it offers no load-rate options.
bool TKWBidProjectService::loadOption(const QString &field, bool defaultValue)
{
    // With the options switched off, stored values are not even read, so a value written by a
    // setter stays without effect until they are switched on.
    if (!getBidInfo()->getIsLoadRateOption())
        return defaultValue;
    const KDSField value = KDSPropTable(getProjModel().findTable(pdnBusinessDB, ptnJL_Option)).findField(field);
    return value.isValid() ? value.asBoolean() : defaultValue;
}

void TKWBidProjectService::setLoadOption(const QString &field, bool value)
{
    KDSPropTable option(getProjModel().findTable(pdnBusinessDB, ptnJL_Option));
    // Reading falls back to a default, but writing has nowhere to put the value without the table,
    // so it fails loudly rather than losing the setting.
    if (option.isNull())
        throw PRXException(QStringLiteral("the bid has no %1 table to keep the option %2 in").arg(ptnJL_Option, field), -1);
    option.setValue(field, value);
}

// The defaults differ: a bid without these fields loads the rate, but neither the tax rate nor the
// tax ratio.
bool TKWBidProjectService::isLoadRate() { return loadOption(c_sIsLoadRate, true); }
bool TKWBidProjectService::isLoadTaxRate() { return loadOption(c_sIsLoadTaxRate, false); }
bool TKWBidProjectService::isLoadTaxRatio() { return loadOption(c_sIsLoadTaxRatio, false); }
void TKWBidProjectService::setisLoadRate(bool value) { setLoadOption(c_sIsLoadRate, value); }
void TKWBidProjectService::setisLoadTaxRate(bool value) { setLoadOption(c_sIsLoadTaxRate, value); }
void TKWBidProjectService::setisLoadTaxRatio(bool value) { setLoadOption(c_sIsLoadTaxRatio, value); }
