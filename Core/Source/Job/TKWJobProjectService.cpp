/*
 * Connects sinks to field updates and inserts in the job's model and takes them off again. The
 * quantity and option sinks are made when the triggers are attached; the resource sinks are made
 * beforehand by initResTrigger, and the fields one of them watches come from the list
 * initOberseverFields fills, so both have to run before resourceAttachEvents. A sink is detached
 * by the event it was attached with, so it has to exist until then. The service plug-in and the
 * function data service are made apart from this.
 */
#include "TKWJobProjectService.h"

#include "IPRXJobInfo.h"
#include "KDSModel.h"
#include "PRXNameConsts.h"
#include "PRXResOSMQuantityAfterFieldUpdate.h"
#include "PRXShareTriggerUtils.h"
#include "TKWAfterCSXMQuantityChangeEvent.h"
#include "TKWAfterFBFXQuantityChangeEvent.h"
#include "TKWFuncDataService.h"
#include "TKWJobNames_p.h"
#include "TKWJobProjectServicePlugin.h"
#include "TKWResourceServiceAfterInsertResRecord.h"
#include "TKWResourceServiceAfterResFieldUpdate.h"
#include "TKWafterJobOptionEvent.h"

using namespace tkwjob;

namespace {

// Addresses rather than copies: the strings are read only when a sink is attached or detached, so
// this array does not depend on the constants being constructed first.
const QString *const c_watchedQuantityFields[] = {&c_sQuantity, &c_sContractQuantity, &c_sDeclareQuantity};

const char *const c_observedResourceFields[] = {
    "Description", "Spec", "Unit", "Quantity", "JL_CurPeriodMarketRate", "SupplyTypeID", "OSMQuantity",
    "SaveCostRatio", "JL_BasePeriodMarketRate", "JL_CurPeriodBalanceRate", "JL_AdjustMarketRate", "JL_RiskScopeHigh",
    "JL_RiskScopeLow", "JC_CostSet", "JL_BalanceStyle", "JL_F0", "JL_F1", "JL_BasePeriodMarketRateSource",
    "JL_CurPeriodMarketRateSource", "JL_BalanceQuantity", "IsRefered"};

const char *const c_observedTaxResourceFields[] = {"JL_TaxRatio", "JL_BasePeriodTaxMarketRate", "JL_CurPeriodTaxMarketRate",
                                                   "TaxRatio", "MarketTaxRate", "MarketRate"};

// One event serves the three fields, so a table gets three attachments of the same sink;
// detachQuantitySink has to walk the same list to take them all off.
void attachQuantitySink(const KDSModel &model, const QString &table, const KDSAfterUpdateFieldEvent &event)
{
    for (const QString *field : c_watchedQuantityFields)
        PRXShareTriggerUtils::attachAfterFieldUpdate(model, dbnBusinessDB, table, *field, event, QString());
}

void detachQuantitySink(const KDSModel &model, const QString &table, const KDSAfterUpdateFieldEvent &event)
{
    for (const QString *field : c_watchedQuantityFields)
        PRXShareTriggerUtils::detachAfterFieldUpdate(model, dbnBusinessDB, table, *field, event);
}

} // namespace

TKWJobProjectService::TKWJobProjectService(IPRXServiceFacade *facade, IPRXContextService *context,
                                           IPRXProjectService *owner, IVNOBizServiveRegionPluginFacade *regionFacade,
                                           KDSRecord jobNode)
    : PRXBaseJobProjectService(facade, context, owner, regionFacade, jobNode)
{
}

TKWJobProjectService::~TKWJobProjectService()
{
    // Detaching asks each sink for its event, so it comes before the resets. Within a destructor
    // the call runs this class's version, not an override in a derived class.
    resourceDetachEvents();
    m_resourceInsertSink.reset();
    m_resourceFieldSink.reset();
    m_osmQuantitySink.reset();
    // Resets its own sinks after detaching them, so no separate resets are needed for these.
    detachQuantityChangeTriggers();
    m_tkwServicePlugin = nullptr;
}

int TKWJobProjectService::getProjectType()
{
    return c_nTKWProjType;
}

IPRXFuncDataService *TKWJobProjectService::getFuncDataService()
{
    if (!m_funcDataService) {
        // Stays with the unique_ptr until the plug-ins are loaded, so a throw leaves
        // m_funcDataService null and the next call starts afresh.
        auto service = std::make_unique<TKWFuncDataService>(this);
        service->LoadServicePlugin(getRegionPluginFacade());
        m_funcDataService = service.release();
    }
    return m_funcDataService;
}

IPRXJobProjectServicePlugin *TKWJobProjectService::initServicePlugin()
{
    installServicePlugin(new TKWJobProjectServicePlugin(getRegionPluginFacade()));
    return getServicePlugin();
}

void TKWJobProjectService::installServicePlugin(IPRXJobProjectServicePlugin *plugin)
{
    // The remembered cast points into the plug-in about to be replaced; once cleared, it is made
    // anew by getTKWServicePlugin.
    m_tkwServicePlugin = nullptr;
    setServicePlugin(plugin);
}

ITKWJobProjectServicePlugin *TKWJobProjectService::getTKWServicePlugin()
{
    if (!m_tkwServicePlugin)
        m_tkwServicePlugin = dynamic_cast<ITKWJobProjectServicePlugin *>(getServicePlugin());
    return m_tkwServicePlugin;
}

void TKWJobProjectService::initResTrigger()
{
    // Only makes the sinks; they receive no events until resourceAttachEvents has run.
    m_resourceInsertSink = std::make_unique<TKWResourceServiceAfterInsertResRecord>(this);
    m_resourceFieldSink = std::make_unique<TKWResourceServiceAfterResFieldUpdate>(this);
    m_osmQuantitySink = std::make_unique<PRXResOSMQuantityAfterFieldUpdate>(this);
}

void TKWJobProjectService::initOberseverFields()
{
    // 21 names are appended here and 6 more for a tax job, 27 in all. The list must not change
    // between attaching and detaching, which both walk it.
    for (const char *field : c_observedResourceFields)
        m_observerFields.append(QLatin1String(field));
    if (getJobInfo()->getIsTaxJob()) {
        for (const char *field : c_observedTaxResourceFields)
            m_observerFields.append(QLatin1String(field));
    }
}

void TKWJobProjectService::resourceAttachEvents()
{
    PRXBaseJobProjectService::resourceAttachEvents();
    const KDSModel model = getProjModel();
    if (m_resourceInsertSink)
        PRXShareTriggerUtils::attachAfterInsertRecord(model, dbnBusinessDB, ptnResource, m_resourceInsertSink->event(), QString());
    if (m_resourceFieldSink) {
        for (const QString &field : qAsConst(m_observerFields))
            PRXShareTriggerUtils::attachAfterFieldUpdate(model, dbnBusinessDB, ptnResource, field, m_resourceFieldSink->event(),
                                                         QString());
    }
    // OSMQuantity is also among the observed fields, so an update of it has two sinks attached:
    // the field sink from the loop above and this one.
    if (m_osmQuantitySink)
        PRXShareTriggerUtils::attachAfterFieldUpdate(model, dbnBusinessDB, ptnResource, c_sOSMQuantity, m_osmQuantitySink->event(),
                                                     QString());
}

void TKWJobProjectService::resourceDetachEvents()
{
    PRXBaseJobProjectService::resourceDetachEvents();
    const KDSModel model = getProjModel();
    // The sinks are detached but kept, so resourceAttachEvents can attach the same ones again.
    if (m_resourceInsertSink)
        PRXShareTriggerUtils::detachAfterInsertRecord(model, dbnBusinessDB, ptnResource, m_resourceInsertSink->event());
    if (m_resourceFieldSink) {
        for (const QString &field : qAsConst(m_observerFields))
            PRXShareTriggerUtils::detachAfterFieldUpdate(model, dbnBusinessDB, ptnResource, field, m_resourceFieldSink->event());
    }
    if (m_osmQuantitySink)
        PRXShareTriggerUtils::detachAfterFieldUpdate(model, dbnBusinessDB, ptnResource, c_sOSMQuantity, m_osmQuantitySink->event());
}

void TKWJobProjectService::attachTriggers()
{
    // The base goes first: detachBaseQuantityExprTriggers can take off only what is already
    // attached.
    PRXBaseJobProjectService::attachTriggers();
    attachQuantityChangeTriggers();
    detachBaseQuantityExprTriggers();
}

void TKWJobProjectService::detachTriggers()
{
    PRXBaseJobProjectService::detachTriggers();
    detachQuantityChangeTriggers();
}

void TKWJobProjectService::attachQuantityChangeTriggers()
{
    const KDSModel model = getProjModel();
    // Each sink is stored before it is attached, so detachQuantityChangeTriggers can still find it
    // if a later step throws.
    m_fbfxQuantitySink = std::make_unique<TKWAfterFBFXQuantityChangeEvent>();
    attachQuantitySink(model, ptnFBFXBQItem, m_fbfxQuantitySink->event());
    m_csxmQuantitySink = std::make_unique<TKWAfterCSXMQuantityChangeEvent>();
    attachQuantitySink(model, ptnCSXMMeasureItem, m_csxmQuantitySink->event());
    // This sink knows its own fields: it attaches itself here and is taken off by its own
    // detachOptionFields.
    m_jobOptionSink = std::make_unique<TKWafterJobOptionEvent>(this);
    m_jobOptionSink->attachOptionFields();
}

void TKWJobProjectService::detachBaseQuantityExprTriggers()
{
    const KDSModel model = getProjModel();
    PRXShareTriggerUtils::detachAfterFieldUpdate(model, pdnBusinessDB, ptnFBFXBQItem, c_sQuantityExpr,
                                                 FBFXBQItem_QuantityExpr_TriggerDescription);
    PRXShareTriggerUtils::detachAfterFieldUpdate(model, pdnBusinessDB, ptnCSXMMeasureItem, c_sQuantityExpr,
                                                 CSXMMeasureItem_QuantityExpr_TriggerDescription);
    PRXShareTriggerUtils::detachAfterFieldUpdate(model, pdnBusinessDB, ptnFBFXNormItem, c_sQuantityExpr,
                                                 FBFXNormItem_QuantityExpr_TriggerDescription);
    PRXShareTriggerUtils::detachAfterFieldUpdate(model, pdnBusinessDB, ptnCSXMNormItem, c_sQuantityExpr,
                                                 CSXMNormItem_QuantityExpr_TriggerDescription);
}

void TKWJobProjectService::detachQuantityChangeTriggers()
{
    const KDSModel model = getProjModel();
    // Detach, then reset: the event comes from the sink. The null check lets a second call pass
    // without effect, as when detachTriggers is followed by the destructor.
    if (m_fbfxQuantitySink) {
        detachQuantitySink(model, ptnFBFXBQItem, m_fbfxQuantitySink->event());
        m_fbfxQuantitySink.reset();
    }
    if (m_csxmQuantitySink) {
        detachQuantitySink(model, ptnCSXMMeasureItem, m_csxmQuantitySink->event());
        m_csxmQuantitySink.reset();
    }
    if (m_jobOptionSink) {
        m_jobOptionSink->detachOptionFields();
        m_jobOptionSink.reset();
    }
}
