/*
 * Brings the state of a contract job into its measurement job in one run, undone there as a single
 * command. The passes pair records by id and go from resources through bills, norm items and
 * details to the measure part, other items and summary; contract figures land in the JL_Contract
 * fields, while what the measurement job measured itself is spared in existing records. JL_HTState
 * 1 on a contract record marks it as applied, and the sub-item passes then copy it again only if
 * its counterpart is gone. The passes share the set of changed bills, temporary record tags, the
 * action-log flags and a cache of contract quantities. Tags, progress form and job service mode
 * are put back on success and on failure.
 */
#include "TKWHTApplyRun_p.h"

#include "IPRXJobInfo.h"
#include "IPRXJobProjectService.h"
#include "IPRXProgressForm.h"
#include "ITKWJobHTProjectServicePlugin.h"
#include "KDSDatabase.h"
#include "KDSDataSource.h"
#include "KDSField.h"
#include "KDSRecordList.h"
#include "KDSRowNode.h"
#include "KDSTableSchema.h"
#include "KDSView.h"
#include "PRXException.h"
#include "PRXNameConsts.h"
#include "PRXResourceUtils.h"
#include "PRXShareKDSUtils.h"
#include "PRXSpecialNormItemUtils.h"
#include "PRXUserActionLogUtils.h"
#include "TKWHTApplyHooks_p.h"
#include "TKWHTApplyModifiedInfo_p.h"
#include "TKWHTModelEditUtils.h"
#include "TKWHTSyncRecords_p.h"
#include "TKWJobNames_p.h"
#include "TKWResourceSinkUtils_p.h"
#include "VNOStrUtils.h"

#include <QTime>

#include <utility>

namespace {

using namespace tkwjob;

const QString c_sProgressTitle = QStringLiteral("应用修改到验工计价");
const QString c_sProgressText = QStringLiteral("应用修改到验工计价当前进度:");

const QString c_sHTState = QStringLiteral("JL_HTState");
const QString c_sAmount = QStringLiteral("Amount");
const QString c_sContractAmount = QStringLiteral("JL_ContractAmount");
const QString c_sContractRate = QStringLiteral("JL_ContractRate");
const QString c_sContractOrgRate = QStringLiteral("JL_ContractOrgRate");
const QString c_sOrgRate = QStringLiteral("OrgRate");
const QString c_sUsage = QStringLiteral("Usage");
const QString c_sQuantityDetail = QStringLiteral("QuantityDetail");
const QString c_sNormItemID = QStringLiteral("NormItemID");
const QString c_sResID = QStringLiteral("ResID");
const QString c_sBidResID = QStringLiteral("BidResID");
const QString c_sPSCostRatio = QStringLiteral("PSCostRatio");
const QString c_sContractPSCostRatio = QStringLiteral("JL_ContractPSCostRatio");
const QString c_sMarketRate = QStringLiteral("MarketRate");
const QString c_sUnderscoreMarketRate = QStringLiteral("_MarketRate");
const QString c_sMarketAmount = QStringLiteral("MarketAmount");
const QString c_sContractOSMQuantity = QStringLiteral("JL_ContractOSMQuantity");
const QString c_sTaxRatio = QStringLiteral("TaxRatio");
const QString c_sContractTaxRatio = QStringLiteral("JL_ContractTaxRatio");
const QString c_sMarketTaxRate = QStringLiteral("MarketTaxRate");
const QString c_sContractMarketTaxRate = QStringLiteral("JL_ContractMarketTaxRate");
const QString c_sMarketTaxAmount = QStringLiteral("MarketTaxAmount");
const QString c_sContractMarketTaxAmount = QStringLiteral("JL_ContractMarketTaxAmount");
const QString c_sVATResFactor = QStringLiteral("VATResFactor");
const QString c_sContractVATResFactor = QStringLiteral("JL_ContractVATResFactor");
const QString c_sIsProvisionalExt = QStringLiteral("IsProvisionalExt");
const QString c_sIsProvisional = QStringLiteral("IsProvisional");
const QString c_sCostTypeID = QStringLiteral("CostTypeID");
const QString c_sNormMandayAmount = QStringLiteral("NormMandayAmount");
const QString c_sContractNormMandayAmount = QStringLiteral("JL_ContractNormMandayAmount");
const QString c_sModifiedInfo = QStringLiteral("JL_ModifiedInfo");
const QString c_sIsNewRecord = QStringLiteral("JL_IsNewRecord");
const QString c_sIsQuantifiableBill = QStringLiteral("IsQuantifiableBill");
const QString c_sBudgetBaseQuantity = QStringLiteral("BudgetBaseQuantity");
const QString c_sMarketBaseQuantity = QStringLiteral("MarketBaseQuantity");
const QString c_sContractBudgetBaseQuantity = QStringLiteral("JL_ContractBudgetBaseQuantity");
const QString c_sContractMarketBaseQuantity = QStringLiteral("JL_ContractMarketBaseQuantity");
const QString c_sMakeResCode = QStringLiteral("MakeResCode");

/// A source bill whose target bill this run created; the norm-item pass reads it.
constexpr int c_nNewBillTag = 50;

// The quantity expression is left out of the copy because the bill and norm-item passes decide it
// themselves: a new bill gets none, and a norm item gets it from applyNormItemContractValues.
const QStringList c_billIgnored = {c_sQuantityExpr, QStringLiteral("GUID"), QStringLiteral("BGColor"),
                                   QStringLiteral("Comment"), QStringLiteral("FontColor")};
const QStringList c_titleIgnored = {QStringLiteral("BQRateLocked"), QStringLiteral("BGColor")};
// These two are handled in syncResources: PSCostRatio is written only for a tax job whose target
// has the matching contract field, and BidResID is emptied in a new resource and left alone in an
// existing one.
const QStringList c_resourceIgnored = {c_sPSCostRatio, c_sBidResID};

// What the measurement job measures and declares for its periods, and what it says about its own bills:
// a copy from the contract job into an existing record leaves these alone.
const QStringList c_measuredFields = {c_sQuantity, c_sAutoPrecQuantity, c_sAmount, QStringLiteral("QuantityIsZero"),
                                      c_sQuantityPercent, c_sPercent, c_sActualPercent, c_sQuantityCalcStyleID,
                                      QStringLiteral("JL_CalcPeriodDataDetail"), QStringLiteral("JL_QuantityExprBackUp"),
                                      QStringLiteral("JL_IsNewPercentQuantityMode"), QStringLiteral("JL_BalanceQuantity"),
                                      c_sModifiedInfo, c_sIsNewRecord, QStringLiteral("JL_OriginalFieldValue"),
                                      QStringLiteral("JL_OriginalNormList")};
const QStringList c_measuredPrefixes = {c_sDeclarePrefix, QStringLiteral("JL_CurPeriod")};

// Built once: %1 the contract's base expression, %2 the contract field.
const QString c_sDeclaredBaseFormat = QStringLiteral("IIF(~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3, %1, %2)");

bool hasField(const KDSRecord &record, const QString &name)
{
    return record.findField(name).isValid();
}

// State 1 means that an earlier run has applied the record. Any other state leads to a copy, and
// state 2 also makes syncBQItems compare the old and new values for the log.
bool isHTApplied(const KDSRecord &record)
{
    return record.asInteger(c_sHTState) == 1;
}

// Tables without the state field are passed over. The caller can pass a const record because the
// value is set through the field object.
void setHTState(const KDSRecord &record)
{
    KDSField state = record.findField(c_sHTState);
    if (state.isValid())
        state.setAsInteger(1);
}

bool differsIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) != 0;
}

// Names are matched without regard to case, either whole or by prefix, so a new field that starts
// with c_sDeclarePrefix or "JL_CurPeriod" is spared without being listed.
bool isMeasuredField(const QString &name)
{
    if (c_measuredFields.contains(name, Qt::CaseInsensitive))
        return true;
    for (const QString &prefix : c_measuredPrefixes) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Every field of t takes the same-named field of s, but the skipped ones and what the measurement job
// measures and declares itself.
void assignFieldsExcept(const KDSRecord &s, const KDSRecord &t, const QStringList &skipped)
{
    // The target keeps its own primary key, on which the pairing by id rests. Without a table the
    // key is empty and excludes no named field.
    const QString key = t.table().isNull() ? QString() : t.table().schema().primaryKey();
    for (int i = 0; i < s.fieldCount(); ++i) {
        const KDSField from = s.fields(i);
        const QString name = from.name();
        if (skipped.contains(name, Qt::CaseInsensitive) || isMeasuredField(name)
            || name.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        // A field that only the contract record has is skipped.
        const KDSField to = t.findField(name);
        if (to.isValid())
            PRXShareKDSUtils::assignFieldOnlyValue(from, to, true, false, true);
    }
}

void clearQuantityCache(TKWHTApplyRun::QuantityCache &cache)
{
    cache.normItemQuantityDetails.clear();
    cache.normItemQuantityExprs.clear();
    cache.billQuantityExprs.clear();
    cache.billTitleQuantities.clear();
}

// Written only when it differs: a record the run left as it was is not touched again.
void restoreExpression(KDSRecord &record, const QString &field, const QString &expression)
{
    if (record.expression(field) != expression)
        record.setExpression(field, expression);
}

} // namespace

// Both jobs are dereferenced here and must not be null. The plug-in and the progress form may be
// null; they are tested before each use.
TKWHTApplyRun::TKWHTApplyRun(IPRXJobProjectService *contract, IPRXJobProjectService *target,
                             ITKWJobHTProjectServicePlugin *plugin, IPRXProgressForm *progress, QuantityCache cache,
                             QJsonObject &actionLogFlags)
    : m_contract(contract), m_target(target), m_plugin(plugin), m_progress(progress), m_cache(cache),
      m_flags(actionLogFlags), m_contractModel(contract->getProjModel()), m_targetModel(target->getProjModel())
{
}

void TKWHTApplyRun::applyHTsyncJS()
{
    // contractTable gives a null table when there is no model, so this can stand before the model
    // check below.
    const KDSTable costIndex = contractTable(ptnCostIndex);
    if (m_targetModel.isNull() || m_contractModel.isNull())
        throw PRXException(QStringLiteral("The contract job or its measurement job has no model; nothing was applied."), -1);
    // rollUpContractAmount reads row 1 without a further test. Checking here, before the mode is
    // changed or a bracket opened, means that there is nothing to take back.
    if (costIndex.isNull() || costIndex.findByID(1).isNull())
        throw PRXException(QStringLiteral("The contract job has no cost index row 1 (%1); nothing was applied.")
                               .arg(ptnCostIndex),
                           -1);

    // Kept so that both ways out, the end of the method and the outer catch, can put it back.
    const int mode = m_target->getJobServiceMode();
    m_target->setJobServiceMode(c_nApplyJobServiceMode);
    // Tells the outer catch whether the measurement job kept the changes. It stays false while a
    // failure still cancels them, and then the job is not marked as changed.
    bool targetCommitted = false;
    try {
        const QTime start = QTime::currentTime();
        if (m_progress) {
            m_progress->start(c_sProgressTitle);
            m_progressOpen = true;
        }
        report(10);

        // The contract job's own writes (JL_HTState, restored quantities) go into a bracket of their
        // own that makes no command: a failed run takes them back, so that the next apply does not
        // skip the records this one could not apply.
        m_contractModel.beginUpdate();
        m_contractModel.beginPauseCommand();
        try {
            // Must come before dealBQTitleQuantity is handed the contract model: the cache is what
            // restoreContractQuantities later writes back.
            cacheContractQuantities();
            TKWHTModelEditUtils::dealBQTitleQuantity(m_contractModel);
            rollUpContractAmount();
            // the outer bracket makes the passes and the marking of market rates one command of the
            // measurement job, undone as a whole
            m_targetModel.beginUpdate();
            // This inner bracket holds the passes and is closed right after them; the outer one
            // stays open until the market rates are marked. A failing pass therefore has to cancel
            // twice.
            m_targetModel.beginUpdate();
            m_contractModel.beginPauseEvents();
            try {
                runPasses();
            } catch (...) {
                // Events are resumed before the brackets are cancelled, and the exception goes on
                // to the next catch, which takes back the contract job's writes.
                m_contractModel.endPauseEvents();
                m_targetModel.cancelUpdate();
                m_targetModel.cancelUpdate();
                throw;
            }
            m_contractModel.endPauseEvents();
            m_targetModel.endUpdate();
        } catch (...) {
            m_contractModel.endPauseCommand();
            // the cancel has put the quantities back; the cache must not outlive the run
            m_contractModel.cancelUpdate();
            clearQuantityCache(m_cache);
            throw;
        }
        m_contractModel.endPauseCommand();
        // From here on the contract records are marked as applied for good, and a later failure
        // does not take that back.
        m_contractModel.endUpdate();

        const KDSTable resources = targetTable(ptnResource);
        try {
            bool skip = false;
            if (m_plugin && !resources.isNull())
                skip = m_plugin->isSkipAdjustMarketRate(resources);
            // Resources are marked only for a measurement job whose contract type is 0 or absent,
            // and only if the plug-in does not ask to skip it.
            if (!skip && !isTargetContractOutside())
                markAdjustMarketRate(resources);
        } catch (...) {
            // Ended and not cancelled: the contract job already counts its records as applied, so
            // dropping the copies here would make the next run skip records that the measurement
            // job never got.
            m_targetModel.endUpdate();
            targetCommitted = true;
            throw;
        }
        m_targetModel.endUpdate();
        targetCommitted = true;

        // Saved only after both jobs have closed their brackets. If saving fails, the copies stay
        // in the measurement job and the outer catch marks it as changed.
        if (!m_contract->save(true, false))
            throw PRXException(QStringLiteral("The contract job could not be saved after the apply."), -1);
        report(90);
        closeProgress();
        m_target->setDataChanged(true);
        const QTime end = QTime::currentTime();
        PRXUserActionLogUtils::dologAction(start, end, TKWHTApplyModifiedInfo::logKey(m_contract->getBidNodeRecord()),
                                           m_flags);
    } catch (...) {
        // what was applied stays applied: the host must be told to save it
        if (targetCommitted)
            m_target->setDataChanged(true);
        putTagsBack();
        closeProgress();
        m_target->setJobServiceMode(mode);
        throw;
    }
    putTagsBack();
    m_target->setJobServiceMode(mode);
}

// Everything here runs inside the update brackets of both jobs, so an exception from any pass
// takes back all of them. The order matters: later passes read rows, tags and sets that earlier
// ones left behind.
void TKWHTApplyRun::runPasses()
{
    // Runs while the bills are still as the last apply left them. Bills that this run creates are
    // not found yet; syncBQItems gives them their text.
    TKWHTApplyModifiedInfo::fillBQItemModifiedInfo(contractTable(ptnFBFXBQItem), targetTable(ptnFBFXBQItem));
    // Adds and updates resources but deletes none. The surplus ones go near the end of the run,
    // when syncLMMDetails has already removed the detail rows that the contract no longer has.
    syncResources();
    report(30);
    syncFBFXTables();
    report(40);
    syncMeasureTables();
    report(50);
    syncOtherItems();
    report(60);
    syncSummary();
    report(75);
    mirrorPluginTables();
    const KDSTable option = contractTable(ptnOption);
    if (!option.isNull() && option.recordCount() > 0)
        setHTState(option[0]);
    TKWHTSyncRecords::deleteRecordsMissingInSource(targetTable(ptnResource), contractTable(ptnResource));
    // Comes after the last pass that reads contract quantities and before
    // dealFBFXAZFTLMMBaseQuantity, which is given the contract model and so meets the restored
    // values.
    restoreContractQuantities();
    // Throws when an initialiser has not been set, and the run is then taken back as a whole.
    const HTApplyDeclareInitialisers &declare = htApplyDeclareInitialisers();
    const KDSTable fbfxDetails = targetTable(ptnFBFXLMMDetail);
    if (!fbfxDetails.isNull())
        declare.fbfxLMMDetails(fbfxDetails);
    const KDSTable csxmDetails = targetTable(ptnCSXMLMMDetail);
    if (!csxmDetails.isNull())
        declare.csxmLMMDetails(csxmDetails);
    TKWHTModelEditUtils::dealFBFXAZFTLMMBaseQuantity(m_contractModel, m_targetModel);
    if (m_plugin)
        m_plugin->afterApplyToJob();
}

// Norm items keep quantity detail and expression, bills the expression only, titles the number. A
// title whose quantity is null gets no entry, and that absence is how the restore recognises it.
void TKWHTApplyRun::cacheContractQuantities()
{
    // stale keys of an earlier run must not restore into a record that reuses an id
    clearQuantityCache(m_cache);
    const KDSTable normItems = contractTable(ptnFBFXNormItem);
    for (int i = 0; i < normItems.recordCount(); ++i) {
        const KDSRecord r = normItems[i];
        m_cache.normItemQuantityDetails.insert(r.id(), r.asString(c_sQuantityDetail));
        m_cache.normItemQuantityExprs.insert(r.id(), r.expression(c_sQuantityExpr));
    }
    const KDSTable bills = contractTable(ptnFBFXBQItem);
    for (int i = 0; i < bills.recordCount(); ++i)
        m_cache.billQuantityExprs.insert(bills[i].id(), bills[i].expression(c_sQuantityExpr));
    const KDSTable titles = contractTable(ptnFBFXBQItemTitle);
    for (int i = 0; i < titles.recordCount(); ++i) {
        if (!titles[i].isNull(c_sQuantity))
            m_cache.billTitleQuantities.insert(titles[i].id(), titles[i].asFloat(c_sQuantity));
    }
}

// Relies on the cache filled earlier in the same run: a norm item or bill without an entry would
// get an empty text, because value() returns one for an unknown id. Values that already match are
// not written.
void TKWHTApplyRun::restoreContractQuantities()
{
    const KDSTable normItems = contractTable(ptnFBFXNormItem);
    for (int i = 0; i < normItems.recordCount(); ++i) {
        KDSRecord r = normItems[i];
        const QString detail = m_cache.normItemQuantityDetails.value(r.id());
        if (r.asString(c_sQuantityDetail) != detail)
            r.setValue(c_sQuantityDetail, detail);
        restoreExpression(r, c_sQuantityExpr, m_cache.normItemQuantityExprs.value(r.id()));
    }
    const KDSTable bills = contractTable(ptnFBFXBQItem);
    for (int i = 0; i < bills.recordCount(); ++i) {
        KDSRecord r = bills[i];
        restoreExpression(r, c_sQuantityExpr, m_cache.billQuantityExprs.value(r.id()));
    }
    const KDSTable titles = contractTable(ptnFBFXBQItemTitle);
    for (int i = 0; i < titles.recordCount(); ++i) {
        KDSRecord r = titles[i];
        const auto cached = m_cache.billTitleQuantities.constFind(r.id());
        if (cached != m_cache.billTitleQuantities.constEnd()) {
            // Compared exactly, without a tolerance, because the title has to return to the very
            // number that was cached.
            if (r.isNull(c_sQuantity) || r.asFloat(c_sQuantity) != *cached)
                r.setValue(c_sQuantity, *cached);
        } else if (!r.isNull(c_sQuantity)) {
            // The title had no quantity when the cache was filled, so it goes back to null and not
            // to 0.
            r.setIsNull(c_sQuantity, true);
        }
    }
    clearQuantityCache(m_cache);
}

void TKWHTApplyRun::rollUpContractAmount()
{
    // The contract's total is the Value of cost index row 1; applyHTsyncJS has checked that the
    // row exists.
    const double total = contractTable(ptnCostIndex).findByID(1).asFloat(QStringLiteral("Value"));
    const KDSRecord node = m_contract->getBidNodeRecord();
    if (!node.isNull() && hasField(node, pfnJL_ContractAmount)) {
        // The temporary copy of the record is there to call the non-const setValue on a const
        // record.
        KDSRecord(node).setValue(pfnJL_ContractAmount, total);
        // a PID cycle in a damaged bid would never end the walk
        QSet<int> visited{node.id()};
        KDSRecord parent = node.masterRecord(pfnPID);
        while (!parent.isNull() && !visited.contains(parent.id())) {
            visited.insert(parent.id());
            // Each ancestor is summed anew from its direct children, not raised by a difference,
            // so repeated runs do not count an amount twice. With children of 100 and 250, of
            // which the plug-in rejects the second, the parent gets 100.
            double sum = 0;
            const KDSRecordList children = parent.detailRecords(ptnBidNode, QString(), false);
            for (int i = 0; i < children.count(); ++i) {
                const KDSRecord child = children[i];
                if (!m_plugin || m_plugin->isSumContractAmount(child))
                    sum += child.asFloat(pfnJL_ContractAmount);
            }
            parent.setValue(pfnJL_ContractAmount, sum);
            // Goes one level up. Sums are built from the bottom, so the next parent already reads
            // the new amount of this one. In a cycle A, B, A the walk stops when it meets A again.
            parent = parent.masterRecord(pfnPID);
        }
    }
    if (m_plugin)
        m_plugin->afterSetContractAmount(m_contractModel, node);
}

// Read from the bid node of the measurement job. A missing node or type field counts as not
// outside.
bool TKWHTApplyRun::isTargetContractOutside()
{
    if (!m_target)
        return false;
    const KDSRecord node = m_target->getBidNodeRecord();
    const KDSField type = node.isNull() ? KDSField() : node.findField(pfnJL_HTType);
    return type.isValid() && type.asInteger() != 0;
}

void TKWHTApplyRun::syncResources()
{
    const KDSTable source = contractTable(ptnResource);
    KDSTable target = targetTable(ptnResource);
    if (source.isNull() || target.isNull())
        return;
    const bool outside = isTargetContractOutside();
    IPRXJobInfo *info = m_contract->getJobInfo();
    const bool isTaxJob = info && info->getIsTaxJob();
    // Stays 0 for a tax job and when there is no job info; without job info the last branch below
    // applies.
    const int taxMethod = info && !isTaxJob ? info->getJobTaxMethod() : 0;
    bool marketRateChanged = false;
    for (int i = 0; i < source.recordCount(); ++i) {
        const KDSRecord s = source[i];
        TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrCreateRecordById(s, target);
        KDSRecord &t = placed.record;
        const bool created = placed.created;
        if (created) {
            // The new record is filled completely, and its BidResID emptied, before it is
            // appended, so the table never holds it half-filled.
            t.assign(s);
            t.findField(c_sBidResID).setDataIsNull(true);
            target.append(t);
        } else {
            copyRecord(s, t, false, c_resourceIgnored);
        }
        if (!outside)
            PRXResourceUtils::initAdjustResRecord(t, pfnJL_AdjustMarketRate);
        // Only resources that were already there can raise the flag, and after the first
        // difference the rest are not compared.
        if (!created && !marketRateChanged)
            marketRateChanged = !sameValue(t.asFloat(c_sContractRate), s.asFloat(c_sMarketRate), c_dTolerance);
        // A preliminary value. It survives only for tax method 3; the tax-job branch and the last
        // branch below both write _MarketRate again.
        t.setValue(c_sUnderscoreMarketRate, s.value(c_sMarketRate));
        t.setValue(c_sContractQuantity, s.value(c_sQuantity));
        t.setValue(c_sContractAmount, s.value(c_sMarketAmount));
        t.setValue(c_sContractOSMQuantity, s.value(c_sOSMQuantity));
        if (isTaxJob) {
            t.setValue(c_sContractTaxRatio, s.value(c_sTaxRatio));
            if (hasField(t, c_sContractPSCostRatio)) {
                t.setValue(c_sPSCostRatio, s.value(c_sPSCostRatio));
                t.setValue(c_sContractPSCostRatio, s.value(c_sPSCostRatio));
            }
            t.setValue(c_sContractMarketTaxRate, s.value(c_sMarketTaxRate));
            t.setValue(c_sContractMarketTaxAmount, s.value(c_sMarketTaxAmount));
            // The contract's own _MarketRate has priority and the tax rate is the fallback: 100
            // there and 113 in MarketTaxRate gives 100, while null there gives 113.
            t.setValue(c_sUnderscoreMarketRate, s.isNull(c_sUnderscoreMarketRate) ? s.value(c_sMarketTaxRate)
                                                                                : s.value(c_sUnderscoreMarketRate));
        } else if (taxMethod == 3) {
            if (hasField(t, c_sContractVATResFactor))
                t.setValue(c_sContractVATResFactor, s.value(c_sVATResFactor));
        } else {
            t.setValue(c_sUnderscoreMarketRate, s.isNull(c_sUnderscoreMarketRate) ? s.value(c_sMarketRate)
                                                                                : s.value(c_sUnderscoreMarketRate));
        }
        // Tested after the copy, so it sees the flag the contract has just brought. Such a
        // resource becomes provisional, and its market rate is marked for adjustment unless the
        // contract is an outside one.
        if (hasField(t, c_sIsProvisionalExt) && t.asBoolean(c_sIsProvisionalExt)) {
            if (!t.asBoolean(c_sIsProvisional))
                t.setValue(c_sIsProvisional, true);
            if (!outside)
                t.setValue(pfnJL_AdjustMarketRate, true);
        }
        // Called last for each resource, so the plug-in sees the final values and can still change
        // them.
        if (m_plugin)
            m_plugin->afterSyncResource(t, s, created);
    }
    setFlag(TKWHTApplyModifiedInfo::c_sMarketRateChangedKey, marketRateChanged);
}

// Marks a resource only if its cost type is 1, it is referred to, it is neither a delta nor a
// percent resource, and the mark is not set yet. Skipping marked ones avoids needless writes.
void TKWHTApplyRun::markAdjustMarketRate(const KDSTable &resources)
{
    for (int i = resources.recordCount() - 1; i >= 0; --i) {
        KDSRecord r = resources[i];
        if (sameValue(r.asFloat(c_sCostTypeID), 1.0, c_dTolerance) && booleanOf(r, c_sIsRefered)
            && !booleanOf(r, c_sIsDeltaRes) && !PRXResourceUtils::isPercentResource(r)
            && !booleanOf(r, pfnJL_AdjustMarketRate))
            r.setValue(pfnJL_AdjustMarketRate, true);
    }
}

void TKWHTApplyRun::mirrorPluginTables()
{
    QStringList names;
    if (m_plugin)
        m_plugin->getSyncTableNames(names);
    for (const QString &name : std::as_const(names))
        TKWHTSyncRecords::mirrorTableById(contractTable(name), targetTable(name));
    // The plug-in is called with both databases even if it named no tables.
    if (m_plugin) {
        KDSDatabase contractDatabase = m_contractModel.getBusinessDB();
        KDSDatabase targetDatabase = m_targetModel.getBusinessDB();
        m_plugin->afterSyncTables(contractDatabase, targetDatabase);
    }
}

// ---- the sub-item part

void TKWHTApplyRun::syncFBFXTables()
{
    // Emptied before the details are copied and filled again only after syncLMMDetails, so no old
    // entry is in the table while the detail rows are written.
    KDSTable locked = targetTable(ptnFBFXLockedLMMDetailDict);
    if (!locked.isNull() && locked.recordCount() > 0)
        locked.clear();
    syncBQItemTitles();
    // Filled by syncBQItems and read by syncNormItems, which is one reason why bills go first; the
    // tags on new bills are the other.
    QSet<int> changedBills;
    syncBQItems(changedBills);
    syncNormItems(changedBills);
    TKWHTSyncRecords::mirrorTableById(contractTable(ptnFBFXBQWorkScope), targetTable(ptnFBFXBQWorkScope));
    TKWHTSyncRecords::mirrorTableById(contractTable(ptnFBFXBQSpec), targetTable(ptnFBFXBQSpec));
    syncLMMDetails();
    TKWHTSyncRecords::mirrorTableById(contractTable(ptnFBFXLockedLMMDetailDict), targetTable(ptnFBFXLockedLMMDetailDict));
    TKWHTSyncRecords::mirrorTableById(contractTable(ptnFBFXConvInfo), targetTable(ptnFBFXConvInfo));
    syncMixResLMMDetails();
    TKWHTSyncRecords::mirrorTableByKeyField(contractTable(ptnFBFXFormboardIndex), targetTable(ptnFBFXFormboardIndex));
    TKWHTSyncRecords::mirrorTableById(contractTable(ptnGrossRateTempletDict), targetTable(ptnGrossRateTempletDict));
}

void TKWHTApplyRun::syncBQItemTitles()
{
    const KDSTable source = contractTable(ptnFBFXBQItemTitle);
    KDSTable target = targetTable(ptnFBFXBQItemTitle);
    if (source.isNull() || target.isNull())
        return;
    // Surplus titles go first, so that position k below counts only titles which the contract has.
    TKWHTSyncRecords::deleteRecordsMissingInSource(target, source);
    // the titles in the order the grid shows them: each before its children
    KDSDataSource tree;
    // The source is inactive while its view node is added; the rows are read only after it is
    // switched on.
    tree.setActive(false);
    tree.addViewNode(source.createView(QString()));
    tree.setActive(true);
    const QList<KDSRowNode *> nodes = tree.rootRowNode()->allRowNodes();
    int k = 0;
    for (KDSRowNode *node : nodes) {
        const KDSRecord s = node->record();
        TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrCreateRecordById(s, target);
        KDSRecord &t = placed.record;
        // an applied title is copied again only when the measurement job lost it
        if (placed.created || !isHTApplied(s)) {
            copyRecord(s, t, placed.created, c_titleIgnored);
            t.setValue(c_sContractAmount, s.value(c_sAmount));
            t.setValue(c_sContractQuantity, s.value(c_sQuantity));
            copyContractExtra(s, t);
        }
        TKWHTSyncRecords::placeAt(target, t, placed.created, k);
        // Set for every title visited, whether it was copied or not, so the next run skips it.
        setHTState(s);
        ++k;
    }
}

void TKWHTApplyRun::syncBQItems(QSet<int> &changedBills)
{
    const KDSTable source = contractTable(ptnFBFXBQItem);
    KDSTable target = targetTable(ptnFBFXBQItem);
    if (source.isNull() || target.isNull())
        return;
    bool nameChanged = false;
    bool specChanged = false;
    bool quantityChanged = false;
    bool billAdded = false;
    TKWHTSyncRecords::deleteRecordsMissingInSource(target, source);
    for (int i = 0; i < source.recordCount(); ++i) {
        const KDSRecord s = source[i];
        TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrCreateRecordById(s, target);
        KDSRecord &t = placed.record;
        const bool created = placed.created;
        // an applied bill is copied again only when the measurement job lost it
        if (created || !isHTApplied(s)) {
            // All comparisons must precede copyRecord, which overwrites the old values.
            // JL_ContractQuantity still holds the quantity of the last apply: with 100 there and
            // 120 in the contract, the bill id goes into changedBills.
            if (s.asInteger(c_sHTState) == 2) {
                if (!sameValue(s.asFloat(c_sQuantity), t.asFloat(c_sContractQuantity), c_dTolerance)) {
                    changedBills.insert(t.id());
                    // A bill that is only now created is remembered for its norm items, but it
                    // does not count as a changed quantity in the log.
                    if (!created)
                        quantityChanged = true;
                }
                if (!specChanged && !created && differsIgnoringCase(t.asString(pfnSpec), s.asString(pfnSpec)))
                    specChanged = true;
                if (!nameChanged && !created
                    && differsIgnoringCase(t.asString(pfnDescription), s.asString(pfnDescription)))
                    nameChanged = true;
            }
            copyRecord(s, t, created, c_billIgnored);
            // Follows the copy, which also takes same-named contract fields from the source and
            // would overwrite these values.
            applyBQItemContractValues(s, t);
            copyContractExtra(s, t);
        }
        if (created) {
            t.setValue(c_sModifiedInfo, TKWHTApplyModifiedInfo::c_sNewBillText);
            t.setValue(c_sIsNewRecord, true);
            // The contract's quantity must not pass for a measured one: the new bill starts
            // without a quantity expression and with a declared percentage of 0.
            t.findField(c_sQuantityExpr).setIsNull(true);
            t.setExpression(c_sDeclareQuantityPercent, QStringLiteral("0"));
            billAdded = true;
            // Set on the contract bill, since syncNormItems reaches the bill through the
            // contract's norm item. putTagsBack removes it after the run.
            tag(s, c_nNewBillTag);
        }
        TKWHTSyncRecords::placeAt(target, t, created, i);
        // Comes after the comparisons, because it replaces the state 2 they depend on.
        setHTState(s);
        if (m_plugin)
            m_plugin->afterSyncBQItem(s, t, created);
    }
    // All four flags are written, also as "no", so the log does not depend on what an earlier run
    // left in them.
    setFlag(TKWHTApplyModifiedInfo::c_sNameChangedKey, nameChanged);
    setFlag(TKWHTApplyModifiedInfo::c_sSpecChangedKey, specChanged);
    setFlag(TKWHTApplyModifiedInfo::c_sQuantityChangedKey, quantityChanged);
    setFlag(TKWHTApplyModifiedInfo::c_sBillAddedKey, billAdded);
}

void TKWHTApplyRun::applyBQItemContractValues(const KDSRecord &s, KDSRecord &t)
{
    t.setValue(c_sContractQuantity, s.value(c_sQuantity));
    t.setValue(c_sContractAmount, s.value(c_sAmount));
    t.setValue(c_sContractRate, s.value(pfnRate));
    // The bill's rate is locked at the contract rate that was just stored in JL_ContractRate.
    TKWHTModelEditUtils::lockBQItemRateAndSetLockedBQRate(t, s.asFloat(pfnRate));
}

void TKWHTApplyRun::syncNormItems(const QSet<int> &changedBills)
{
    const KDSTable source = contractTable(ptnFBFXNormItem);
    KDSTable target = targetTable(ptnFBFXNormItem);
    if (source.isNull() || target.isNull())
        return;
    bool nameChanged = false;
    bool quantityChanged = false;
    const int before = target.recordCount();
    TKWHTSyncRecords::deleteRecordsMissingInSource(target, source);
    // One deleted row is enough: 12 norm items before and 11 after means that sub-items were
    // removed. Additions are looked for in the loop.
    bool subItemsChanged = before > target.recordCount();
    for (int k = 0; k < source.recordCount(); ++k) {
        const KDSRecord s = source[k];
        TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrCreateRecordById(s, target);
        KDSRecord &t = placed.record;
        const bool created = placed.created;
        if (!created && isHTApplied(s)) {
            // An applied norm item is not copied again. Only its edit-unit expression is renewed,
            // and only when the quantity of its bill has changed in this run.
            if (changedBills.contains(t.asInteger(c_sBQItemID)) && PRXSpecialNormItemUtils::isNormEidtUnitExpr(s))
                t.setExpression(c_sQuantityExpr, PRXSpecialNormItemUtils::getEidtUnitString(t));
        } else {
            if (!created) {
                // Compared before copyRecord for the same reason as the bills: the target still
                // holds the values of the last apply.
                if (!nameChanged && differsIgnoringCase(t.asString(pfnDescription), s.asString(pfnDescription)))
                    nameChanged = true;
                // once a name change has been seen, quantities are no longer compared
                else if (!nameChanged
                         && !sameValue(s.asFloat(c_sQuantity), t.asFloat(c_sContractQuantity), c_dTolerance))
                    quantityChanged = true;
            }
            copyRecord(s, t, created, c_billIgnored);
            applyNormItemContractValues(s, t);
            copyContractExtra(s, t);
            if (!subItemsChanged && created) {
                // A norm item added to an existing bill changes that bill's sub-items. Under a
                // bill created in this run it does not count, as the new bill is logged by its own
                // flag.
                const KDSRecord bill = s.masterRecord(c_sBQItemID);
                if (!bill.isNull() && bill.tag() != c_nNewBillTag)
                    subItemsChanged = true;
            }
        }
        TKWHTSyncRecords::placeAt(target, t, created, k);
        // Done only for a new norm item and after it has been placed in the table, because the
        // copied row refers to its id.
        if (created)
            copyMakeNormItem(s, t);
        if (m_plugin)
            m_plugin->afterSyncNormItem(s, t);
        setHTState(s);
    }
    // Called once for the whole table, after all rows are in place, and not per norm item. It
    // throws if the initialisers were not set.
    htApplyDeclareInitialisers().fbfxNormItems(target);
    setFlag(TKWHTApplyModifiedInfo::c_sSubItemsChangedKey, subItemsChanged);
    // the norm items only ever add to what the bills said
    if (nameChanged)
        setFlag(TKWHTApplyModifiedInfo::c_sNameChangedKey, true);
    if (quantityChanged)
        setFlag(TKWHTApplyModifiedInfo::c_sQuantityChangedKey, true);
}

void TKWHTApplyRun::applyNormItemContractValues(const KDSRecord &s, KDSRecord &t)
{
    t.setValue(c_sUsage, s.value(c_sUsage));
    t.setValue(c_sContractQuantity, s.value(c_sQuantity));
    t.setValue(c_sContractAmount, s.value(c_sAmount));
    t.setValue(c_sContractRate, s.value(pfnRate));
    // For an edit-unit norm item the expression is built from the target record, not taken from
    // the contract. This is the field that c_billIgnored kept out of the copy.
    t.setExpression(c_sQuantityExpr, PRXSpecialNormItemUtils::isNormEidtUnitExpr(s)
                                         ? PRXSpecialNormItemUtils::getEidtUnitString(t)
                                         : s.expression(c_sQuantityExpr));
}

void TKWHTApplyRun::copyMakeNormItem(const KDSRecord &s, const KDSRecord &t)
{
    if (s.isNull() || t.isNull())
        return;
    const KDSTable source = s.model().findTable(dbnBusinessDB, ptnFBFXMakeNormItem);
    KDSTable target = t.model().findTable(dbnBusinessDB, ptnFBFXMakeNormItem);
    if (source.isNull() || target.isNull())
        return;
    // indexed once, on the first norm item created: a locate per created norm item would scan the table
    if (!m_makeNormItemsIndexed) {
        m_makeNormItemsIndexed = true;
        // Walked backwards because a later insert replaces an earlier one: if rows 2 and 5 name
        // the same norm item, row 2 wins, as in a search from the top.
        for (int i = source.recordCount() - 1; i >= 0; --i)
            m_makeNormItems.insert(source[i].asInteger(c_sNormItemID), source[i]);
    }
    const KDSRecord make = m_makeNormItems.value(s.id());
    if (make.isNull())
        return;
    // Only the code and the link are taken over; the link is set to the id of the target's norm
    // item.
    KDSRecord copy = target.newRecord();
    copy.setValue(c_sMakeResCode, make.value(c_sMakeResCode));
    copy.setValue(c_sNormItemID, t.id());
    target.append(copy);
}

void TKWHTApplyRun::syncLMMDetails()
{
    const KDSTable source = contractTable(ptnFBFXLMMDetail);
    KDSTable target = targetTable(ptnFBFXLMMDetail);
    if (source.isNull() || target.isNull())
        return;
    TKWHTSyncRecords::deleteRecordsMissingInSource(target, source);
    for (int k = 0; k < source.recordCount(); ++k) {
        const KDSRecord s = source[k];
        TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrCreateRecordById(s, target);
        KDSRecord &t = placed.record;
        if (placed.created || !isHTApplied(s)) {
            copyRecord(s, t, placed.created, QStringList());
            t.setValue(c_sContractQuantity, s.value(c_sQuantity));
        }
        // For a new row the two links are written again after the copy, so they hold the
        // contract's values whatever the copy did with them.
        if (placed.created) {
            t.setValue(c_sNormItemID, s.value(c_sNormItemID));
            t.setValue(c_sResID, s.value(c_sResID));
        }
        TKWHTSyncRecords::placeAt(target, t, placed.created, k);
        // Only a new row is given the contract's expression, and only if the copy has not already
        // brought the same one.
        if (placed.created && s.expression(c_sMarketBaseQuantity) != t.expression(c_sMarketBaseQuantity))
            t.setExpression(c_sMarketBaseQuantity, s.expression(c_sMarketBaseQuantity));
        if (m_plugin)
            m_plugin->afterSyncLMMDetail(s, t);
        setHTState(s);
    }
}

void TKWHTApplyRun::syncMixResLMMDetails()
{
    const KDSTable source = contractTable(ptnMixResLMMDetail);
    KDSTable target = targetTable(ptnMixResLMMDetail);
    if (source.isNull() || target.isNull())
        return;
    // deleted before the copy, unlike mirrorTableById: the order the hooks have always seen
    TKWHTSyncRecords::deleteRecordsMissingInSource(target, source);
    // There is no test of JL_HTState here: all rows are handed over on every run.
    TKWHTSyncRecords::copyRecordsById(source, target);
}

// ---- the measure part, the other items, the summary

void TKWHTApplyRun::syncMeasureTables()
{
    // Parents stand before children, and the order is needed: syncMeasureNormItem looks up its
    // measure item in the target table, which the pass before it has filled. None of the four
    // passes checks JL_HTState or deletes rows that the contract lacks.
    const struct
    {
        const QString &table;
        void (TKWHTApplyRun::*sync)(const KDSRecord &, KDSTable);
    } passes[] = {
        {ptnCSXMMeasureItemTitle, &TKWHTApplyRun::syncMeasureTitle},
        {ptnCSXMMeasureItem, &TKWHTApplyRun::syncMeasureItem},
        {ptnCSXMNormItem, &TKWHTApplyRun::syncMeasureNormItem},
        {ptnCSXMLMMDetail, &TKWHTApplyRun::syncMeasureLMMDetail},
    };
    for (const auto &pass : passes) {
        const KDSTable source = contractTable(pass.table);
        KDSTable target = targetTable(pass.table);
        if (source.isNull() || target.isNull())
            continue;
        for (int i = 0; i < source.recordCount(); ++i)
            (this->*pass.sync)(source[i], target);
    }
    TKWHTSyncRecords::mirrorTableByKeyField(contractTable(ptnCSXMFormboardIndex), targetTable(ptnCSXMFormboardIndex));
}

void TKWHTApplyRun::syncMeasureTitle(const KDSRecord &s, KDSTable targetTable)
{
    TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrAppendCopyById(s, targetTable);
    KDSRecord &t = placed.record;
    // A new title is already a full copy, so only an existing one needs its fields assigned,
    // without the measured and declared ones.
    if (!placed.created)
        assignFieldsExcept(s, t, QStringList());
    t.setValue(c_sContractAmount, s.value(c_sAmount));
}

void TKWHTApplyRun::syncMeasureItem(const KDSRecord &s, KDSTable targetTable)
{
    const QVariant amount = s.value(c_sAmount);
    const QVariant rate = s.value(pfnRate);
    const QVariant quantity = s.value(c_sQuantity);
    const QVariant orgRate = s.value(c_sOrgRate);
    auto setContractValues = [&](KDSRecord &t) {
        t.setValue(c_sContractAmount, amount);
        t.setValue(c_sContractRate, rate);
        t.setValue(c_sContractQuantity, quantity);
        t.setValue(c_sContractOrgRate, orgRate);
    };
    TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrAppendCopyById(s, targetTable);
    KDSRecord &t = placed.record;
    // The quantity expression of an existing measure item stays the measurement job's own.
    if (!placed.created)
        assignFieldsExcept(s, t, QStringList{c_sQuantityExpr});
    // after the copy, also for a new record: the engine's copy takes every field, the contract
    // fields included, and a new measure bill without its contract values would be a wrong result
    setContractValues(t);
    // Checked on the target after the copy, so the contract's present setting decides whether the
    // rate is locked.
    if (hasField(t, c_sIsQuantifiableBill) && t.asBoolean(c_sIsQuantifiableBill))
        TKWHTModelEditUtils::lockBQItemRate(t);
    if (m_plugin)
        m_plugin->afterSyncMeasureItem(s, t);
}

void TKWHTApplyRun::syncMeasureNormItem(const KDSRecord &s, KDSTable targetTable)
{
    TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrAppendCopyById(s, targetTable);
    KDSRecord &t = placed.record;
    if (!placed.created)
        assignFieldsExcept(s, t, QStringList{c_sQuantityExpr});
    t.setValue(c_sContractQuantity, s.value(c_sQuantity));
    t.setValue(c_sContractAmount, s.value(c_sAmount));
    t.setValue(c_sContractRate, s.value(pfnRate));
    if (m_plugin)
        m_plugin->afterSyncMeasureNormItem(s, t);
    if (hasField(t, c_sQuantityExpr)) {
        // The parameter targetTable hides the method of the same name, hence the this->.
        const KDSTable bills = this->targetTable(ptnCSXMMeasureItem);
        const KDSRecord bill = bills.isNull() ? KDSRecord() : bills.findByID(t.asInteger(c_sMeasureItemID));
        // Only norm items under a quantifiable measure item get the extra step. A norm item whose
        // parent is not found is left as it is.
        if (!bill.isNull() && hasField(bill, c_sIsQuantifiableBill) && bill.asBoolean(c_sIsQuantifiableBill))
            TKWHTModelEditUtils::afterSyncHTtoJSNromItem(t);
    }
}

void TKWHTApplyRun::syncMeasureLMMDetail(const KDSRecord &s, KDSTable targetTable)
{
    // An existing detail is not copied over: only its contract fields and the two base expressions
    // below are renewed.
    KDSRecord t = TKWHTSyncRecords::findOrAppendCopyById(s, targetTable).record;
    t.setValue(c_sContractQuantity, s.value(c_sQuantity));
    const std::pair<const QString &, const QString &> bases[] = {
        {c_sBudgetBaseQuantity, c_sContractBudgetBaseQuantity},
        {c_sMarketBaseQuantity, c_sContractMarketBaseQuantity},
    };
    for (const auto &base : bases) {
        const QString expression = s.expression(base.first);
        // Without an expression in the contract, both the target's expression and its contract
        // field stay untouched.
        if (expression.isEmpty())
            continue;
        // With an expression "X" for BudgetBaseQuantity the target gets "IIF(... = 3, X,
        // JL_ContractBudgetBaseQuantity)": calculation style 3 evaluates X, other styles use the
        // value stored here. The text is built from the contract's expression on each run, so the
        // wrappers do not nest.
        t.setValue(base.second, s.value(base.first));
        // one multi-argument arg: a "%1" inside the expression is not substituted again
        t.setExpression(base.first, c_sDeclaredBaseFormat.arg(expression, base.second));
    }
}

void TKWHTApplyRun::syncOtherItems()
{
    for (const QString &name : {ptnOtherItemTitle, ptnOtherItem}) {
        const KDSTable source = contractTable(name);
        KDSTable target = targetTable(name);
        if (source.isNull() || target.isNull())
            continue;
        for (int i = 0; i < source.recordCount(); ++i) {
            const KDSRecord s = source[i];
            const QVariant amount = s.value(c_sAmount);
            TKWHTSyncRecords::Placed placed = TKWHTSyncRecords::findOrAppendCopyById(s, target);
            KDSRecord &t = placed.record;
            // No field is ignored by name, yet copyRecord still spares the measured ones. A new
            // row needs no second copy.
            if (!placed.created)
                copyRecord(s, t, false, QStringList());
            // after the copy, as for the measure bills
            t.setValue(c_sContractAmount, amount);
        }
    }
}

void TKWHTApplyRun::syncSummary()
{
    const KDSTable source = contractTable(ptnSummary);
    KDSTable target = targetTable(ptnSummary);
    if (source.isNull() || target.isNull())
        return;
    for (int i = 0; i < source.recordCount(); ++i) {
        const KDSRecord s = source[i];
        // Summary rows are never created here. If the target has no row with this id, the plug-in
        // is still called and receives a null record.
        KDSRecord t = target.findByID(s.id());
        if (!t.isNull())
            t.setValue(c_sContractAmount, s.value(c_sAmount));
        if (m_plugin)
            m_plugin->afterSyncSummary(s, t);
    }
}

// ---- helpers

KDSTable TKWHTApplyRun::contractTable(const QString &name) const
{
    // A missing model gives a null table, which the passes test before they walk it.
    return m_contractModel.isNull() ? KDSTable() : m_contractModel.findTable(dbnBusinessDB, name);
}

KDSTable TKWHTApplyRun::targetTable(const QString &name) const
{
    return m_targetModel.isNull() ? KDSTable() : m_targetModel.findTable(dbnBusinessDB, name);
}

void TKWHTApplyRun::copyRecord(const KDSRecord &s, const KDSRecord &t, bool created, const QStringList &ignored)
{
    // A new record has no measurements of its own to protect, so only the ignored fields are left
    // out.
    if (created) {
        PRXShareKDSUtils::assignRecordIgnore(s, t, ignored, true, false, true);
        return;
    }
    const KDSTable table = t.table();
    // The list of spared fields is built once per table, from the first call's ignored list. All
    // calls for existing records of one table must therefore pass the same list, since a different
    // one would have no effect.
    auto spared = m_sparedFields.find(table.fullName());
    if (spared == m_sparedFields.end()) {
        QStringList names = ignored;
        for (int i = 0; i < t.fieldCount(); ++i) {
            const QString name = t.fields(i).name();
            if (isMeasuredField(name))
                names.append(name);
        }
        spared = m_sparedFields.insert(table.fullName(), names);
    }
    PRXShareKDSUtils::assignRecordIgnore(s, t, *spared, true, false, true);
}

void TKWHTApplyRun::copyContractExtra(const KDSRecord &s, const KDSRecord &t)
{
    // Not every table has these fields; the value is copied only when both sides do.
    if (hasField(s, c_sNormMandayAmount) && hasField(t, c_sContractNormMandayAmount))
        KDSRecord(t).setValue(c_sContractNormMandayAmount, s.value(c_sNormMandayAmount));
}

void TKWHTApplyRun::tag(const KDSRecord &record, int tag)
{
    // The old tag is stored before it is replaced, and without this entry putTagsBack could not
    // restore it.
    m_taggedRecords.append(qMakePair(record, record.tag()));
    KDSRecord(record).setTag(tag);
}

void TKWHTApplyRun::putTagsBack()
{
    // newest first, so that a record tagged twice ends with its tag from before the run
    for (int i = m_taggedRecords.size() - 1; i >= 0; --i)
        m_taggedRecords[i].first.setTag(m_taggedRecords[i].second);
    m_taggedRecords.clear();
}

void TKWHTApplyRun::setFlag(const QString &key, bool value)
{
    // insert replaces an earlier value, so the last call for a key decides what is logged.
    m_flags.insert(key, value ? TKWHTApplyModifiedInfo::c_sYes : TKWHTApplyModifiedInfo::c_sNo);
}

void TKWHTApplyRun::report(int percent)
{
    if (m_progress)
        m_progress->setProgress(c_sProgressText, percent);
}

void TKWHTApplyRun::closeProgress()
{
    if (m_progress && m_progressOpen) {
        // Cleared before finish() is called, so the form is finished only once: if logging fails
        // after the normal close, the outer catch gets here again and does nothing.
        m_progressOpen = false;
        m_progress->finish();
    }
}
