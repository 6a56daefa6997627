/*
 * Keeps the bid's snapshot of a job's options in step with the job. The constructor collects the
 * option fields to watch, attachOptionFields hooks this object's event to them, and each later
 * change copies the option record into the snapshot of the current period. detachOptionFields
 * undoes the hooks from the same list.
 */
#include "TKWafterJobOptionEvent.h"

#include "IPRXJobProjectService.h"
#include "KDSModel.h"
#include "KDSPropTable.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "PRXShareTriggerUtils.h"
#include "TKWJobNames_p.h"
#include "TKWPeriodUtils.h"

namespace {

const char *const c_watchedOptionFields[] = {
    "JL_LaborRiskScopeHigh", "JL_LaborRiskScopeLow", "JL_MachineRiskScopeHigh", "JL_MachineRiskScopeLow",
    "JL_MaterialRiskScopeHigh", "JL_MaterialRiskScopeLow", "JC_CostSet_RG", "JC_CostSet_CL", "JC_CostSet_JX",
    "JL_LaborBalanceStyle", "JL_MachineBalanceStyle", "JL_MaterialBalanceStyle"};

const QString c_sSteelRiskScopeHigh = QStringLiteral("JL_SteelRiskScopeHigh");
const QString c_sSteelRiskScopeLow = QStringLiteral("JL_SteelRiskScopeLow");

} // namespace

TKWafterJobOptionEvent::TKWafterJobOptionEvent(IPRXJobProjectService *projectService)
    : m_projectService(projectService)
{
    for (const char *field : c_watchedOptionFields)
        m_fields.append(QLatin1String(field));
    // The steel fields are watched only when the option table has both, which makes 14 names in
    // the list instead of 12.
    const KDSPropTable option(projectService->getProjModel().findTable(pdnBusinessDB, ptnJL_Option));
    if (option.hasField(c_sSteelRiskScopeHigh) && option.hasField(c_sSteelRiskScopeLow))
        m_fields << c_sSteelRiskScopeHigh << c_sSteelRiskScopeLow;
}

TKWafterJobOptionEvent::~TKWafterJobOptionEvent() = default;

void TKWafterJobOptionEvent::attachOptionFields()
{
    const KDSModel model = m_projectService->getProjModel();
    for (const QString &field : qAsConst(m_fields))
        PRXShareTriggerUtils::attachAfterFieldUpdate(model, dbnBusinessDB, ptnJL_Option, field, event(), QString());
    // The current period is hooked apart from the list, so detachOptionFields must name it
    // separately too.
    PRXShareTriggerUtils::attachAfterFieldUpdate(model, dbnBusinessDB, ptnJL_Option, tkwjob::c_sCurPeriodID, event(), QString());
}

void TKWafterJobOptionEvent::detachOptionFields()
{
    const KDSModel model = m_projectService->getProjModel();
    for (const QString &field : qAsConst(m_fields))
        PRXShareTriggerUtils::detachAfterFieldUpdate(model, dbnBusinessDB, ptnJL_Option, field, event());
    PRXShareTriggerUtils::detachAfterFieldUpdate(model, dbnBusinessDB, ptnJL_Option, tkwjob::c_sCurPeriodID, event());
}

void TKWafterJobOptionEvent::afterUpdateField(KDSField field)
{
    if (!field.isValid())
        return;
    // The owner is the bid's project service; a job opened without one has no snapshot to write.
    IPRXProjectService *bid = m_projectService->getOwner();
    if (!bid)
        return;
    const KDSRecord option = field.record();
    // The value is read after the update: when the period itself changes from 3 to 4, the snapshot
    // of period 4 is the one written and that of 3 stays as it was.
    const int period = option.asInteger(tkwjob::c_sCurPeriodID);
    // a bid without snapshots, or without the fields that find one, has nothing to keep in step
    const KDSTable snapshots = bid->getProjModel().findTable(pdnBusinessDB, ptnJobOptionPeriod);
    if (snapshots.isNull())
        return;
    KDSRecord snapshot = TKWPeriodUtils::getJobOptionPeriodRecord(snapshots, period, m_projectService->getID(), true);
    if (snapshot.isNull())
        return;
    // The whole option record is assigned, not just the field that fired, so one change also
    // brings over values that differed before.
    snapshot.assign(option);
}
