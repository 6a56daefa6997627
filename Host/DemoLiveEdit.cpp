// Steps of the demo: the host registers its region plug-in, which answers the job option switch that
// lets a job push its resources into its bid; then a user's edits in one unit, what the product's
// sinks make of them, and their undo.

#include "DemoResourceRows.h"
#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostException.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobOptionPlugin.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "IVNOBizServiveRegionPluginFacade.h"
#include "IVNORegionPlugin.h"
#include "IVNOServicePluginFacade.h"
#include "KDSField.h"
#include "KDSPropTable.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"
#include "PRXRegionOptionPlugin.h"

#include <cmath>

namespace {

const QString c_sSyncJobToBid = QStringLiteral("IsNeedSyncTKWJobToBid");
const QString c_sQuantity = QStringLiteral("Quantity");
const QString c_sDeclareQuantity = QStringLiteral("JL_DeclareQuantity");
const QString c_sCurPeriodMarketRate = QStringLiteral("JL_CurPeriodMarketRate");
const QString c_sPeriodDetail = QStringLiteral("JL_CalcPeriodDataDetail");

// The host's own region: it answers the job option switches it is given and no other hook.
class HostJobOptions : public IVNORegionPlugin, public PRXRegionOptionPlugin<IPRXJobOptionPlugin>
{
public:
    HostJobOptions()
        : PRXRegionOptionPlugin<IPRXJobOptionPlugin>(nullptr, QStringLiteral("HostJobOptions"))
    {
        setRegionBoolOption(c_sSyncJobToBid, true);
    }
};

// The module of the host's plug-in list that brings the host's region plug-ins.
class HostRegionModule : public IVNOServicePluginFacade, public IVNOBizServiveRegionPluginFacade
{
public:
    IVNOBizServiveRegionPluginFacade *getRegionPluginFacade() override { return this; }
    QList<IVNORegionPlugin *> regionPlugins() const override { return {&m_options}; }

private:
    mutable HostJobOptions m_options;
};

// The services read the plug-in list whenever they ask a hook, so the module may join it once the
// host runs; it lives to the end of the program, past every service that asks it.
void registerRegionPlugins(DemoSession &session)
{
    static HostRegionModule module;
    if (!session.plugins->contains(&module))
        session.plugins->append(&module);
    *session.out << "Region plug-in: the job option \"" << c_sSyncJobToBid << "\" answers yes\n";
}

QString amountText(double amount)
{
    return DemoResourceRows::amountText(amount);
}

QString yesNo(const KDSRecord &record, const QString &field)
{
    const KDSField flag = record.findField(field);
    return flag.isValid() && flag.asBoolean() ? QStringLiteral("yes") : QStringLiteral("no");
}

// What the user sees of a bill: its quantities and percentages of the contract quantity.
QString subItemState(const KDSRecord &bill)
{
    return QStringLiteral("quantity %1 (%2%), declared %3 (%4%), declared zero: %5")
        .arg(amountText(bill.asFloat(c_sQuantity)), amountText(bill.asFloat(QStringLiteral("JL_QuantityPercent"))),
             amountText(bill.asFloat(c_sDeclareQuantity)), amountText(bill.asFloat(QStringLiteral("JL_DeclareQuantityPercent"))),
             yesNo(bill, QStringLiteral("JL_DeclareQuantityIsZero")));
}

QString measureState(const KDSRecord &bill)
{
    return QStringLiteral("quantity %1 (%2%, actual %3%), declared %4 (%5%), declared zero: %6")
        .arg(amountText(bill.asFloat(c_sQuantity)), amountText(bill.asFloat(QStringLiteral("JL_Percent"))),
             amountText(bill.asFloat(QStringLiteral("JL_ActualPercent"))), amountText(bill.asFloat(c_sDeclareQuantity)),
             amountText(bill.asFloat(QStringLiteral("JL_DeclarePercent"))), yesNo(bill, QStringLiteral("JL_DeclareQuantityIsZero")));
}

KDSRecord firstRecord(const KDSModel &model, const QString &table, const char *what)
{
    const KDSTable found = model.findTable(dbnBusinessDB, table);
    if (found.isNull() || found.recordCount() == 0)
        throw HostException(QStringLiteral("the unit has no %1").arg(QString::fromLatin1(what)));
    return found[0];
}

// The first resource of the unit whose summary row merges it with another unit's: the row then
// shows the edited unit beside an unchanged one.
KDSRecord mergedResource(const KDSModel &bid, const KDSModel &job, int unitID)
{
    const KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    for (int i = 0; resources.isValid() && i < resources.recordCount(); ++i) {
        const KDSRecord row = DemoResourceRows::rowOf(bid, unitID, resources[i].id());
        if (!row.isNull() && row.findField(pfnResourceDetail).asTable().recordCount() > 1)
            return resources[i];
    }
    throw HostException(QStringLiteral("no resource of the unit is merged with another unit's in the bid"));
}

int currentPeriod(const KDSModel &job)
{
    const KDSField field = KDSPropTable(job.findTable(dbnBusinessDB, ptnJL_Option)).findField(QStringLiteral("JL_CurPeriodID"));
    if (!field.isValid() || field.isNull())
        throw HostException(QStringLiteral("the unit has no current period"));
    return field.asInteger();
}

void liveEdit(DemoSession &session)
{
    if (session.unitIDs.isEmpty())
        throw HostException(QStringLiteral("the bid has no unit"));
    const int unitID = session.unitIDs.first();
    IPRXJobService *job = session.bidProjectService->findJobService(unitID);
    if (!job)
        throw HostException(QStringLiteral("the unit of bid node %1 is not open").arg(unitID));
    const KDSModel bid = session.bidProjectService->getProjModel();
    KDSModel model = job->getJobProjectService()->getProjModel();
    const QString unitName = bid.findTable(dbnBusinessDB, ptnBidNode).findByID(unitID).asString(QStringLiteral("NodeName"));

    KDSRecord bill = firstRecord(model, ptnFBFXBQItem, "sub-item bill");
    KDSRecord measure = firstRecord(model, ptnCSXMMeasureItem, "measure bill");
    const QString billBefore = subItemState(bill);
    const QString measureBefore = measureState(measure);
    const double measureQuantity = std::round(measure.asFloat(QStringLiteral("JL_ContractQuantity")) / 2);

    *session.out << "Live edit in " << unitName << ":\n";
    // each edit is one command, as when the user confirms a cell
    bill.setValue(c_sDeclareQuantity, 0.0);
    measure.setValue(c_sQuantity, measureQuantity);
    *session.out << "  sub-item bill " << bill.asString(QStringLiteral("Code")) << ' ' << bill.asString(QStringLiteral("Description"))
                 << ", contract quantity " << amountText(bill.asFloat(QStringLiteral("JL_ContractQuantity")))
                 << ": declared quantity set to 0\n"
                 << "    before: " << billBefore << "\n    after:  " << subItemState(bill) << '\n';
    *session.out << "  measure bill " << measure.asString(QStringLiteral("Code")) << ' '
                 << measure.asString(QStringLiteral("Description")) << ", contract quantity "
                 << amountText(measure.asFloat(QStringLiteral("JL_ContractQuantity"))) << ": quantity set to "
                 << amountText(measureQuantity) << '\n'
                 << "    before: " << measureBefore << "\n    after:  " << measureState(measure) << '\n';

    // the rate of the current period is kept on the resource and in its period row; the row first,
    // so that the sink of the resource's field pushes both into the bid
    KDSRecord resource = mergedResource(bid, model, unitID);
    KDSRecord periodRow = resource.findField(c_sPeriodDetail).asTable().findByID(currentPeriod(model));
    const double oldRate = resource.asFloat(c_sCurPeriodMarketRate);
    const double newRate = std::round(oldRate * 105) / 100;
    model.beginUpdate();
    if (!periodRow.isNull())
        periodRow.setValue(c_sCurPeriodMarketRate, newRate);
    resource.setValue(c_sCurPeriodMarketRate, newRate);
    model.endUpdate();
    const KDSRecord bidRow = DemoResourceRows::rowOf(bid, unitID, resource.id());
    if (bidRow.isNull())
        throw HostException(QStringLiteral("the edited resource has no row in the bid's resource summary"));
    *session.out << "  resource " << resource.asString(QStringLiteral("Code")) << ' '
                 << resource.asString(QStringLiteral("Description")) << ": market rate of the current period "
                 << amountText(oldRate) << " -> " << amountText(newRate) << "; its row of the bid's resource summary:\n"
                 << DemoResourceRows::rowText(bid, bidRow, QStringLiteral("    ")) << '\n';

    // undo replays the three edits backwards; the sinks see the replay and leave it alone
    int undone = 0;
    while (undone < 3 && model.undo())
        ++undone;
    if (undone != 3)
        throw HostException(QStringLiteral("the unit undid %1 of its 3 edits").arg(undone));
    const auto same = [](const QString &now, const QString &before) {
        return now == before ? QStringLiteral("as before the edit") : QStringLiteral("NOT as before: was ") + before;
    };
    *session.out << "  undo of the 3 edits:\n"
                 << "    sub-item bill: " << subItemState(bill) << "  (" << same(subItemState(bill), billBefore) << ")\n"
                 << "    measure bill:  " << measureState(measure) << "  (" << same(measureState(measure), measureBefore) << ")\n"
                 << "    resource: market rate of the current period " << amountText(resource.asFloat(c_sCurPeriodMarketRate))
                 << "; the bid's row, which the undo does not push into:\n"
                 << DemoResourceRows::rowText(bid, bidRow, QStringLiteral("    ")) << '\n';
}

const bool registered = DemoSteps::add(50, "register the host's region plug-in", &registerRegionPlugins)
    && DemoSteps::add(600, "edit a unit and undo the edits", &liveEdit);

} // namespace
