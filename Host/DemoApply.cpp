// A step of the demo: the user edits the first unit's contract job (one bill's contract quantity and
// rate, and one bill more) and applies it to the unit's measurement job. The demo prints the
// measurement job's bills with their new contract values and change texts, and the contract amount
// rolled up to the unit and the bid.

#include "DemoContractFile.h"
#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostException.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobProjectService.h"
#include "ITKWHTJobProjectReader.h"
#include "ITKWHTJobProjectService.h"
#include "ITKWHTJobService.h"
#include "KDSField.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXNameConsts.h"

#include <QLocale>

#include <memory>

namespace {

const QString c_sNodeName = QStringLiteral("NodeName");
const QString c_sHTState = QStringLiteral("JL_HTState");

// The fixed English locale keeps the output the same on every machine: 1234.5 gives "1,234.50".
QString number(double value)
{
    return QLocale(QLocale::English).toString(value, 'f', 2);
}

// Reads the contract file with a reader, then opens a new job on the data provider and the model
// the reader holds. The reader ends with this function; the job goes to the caller, who owns it
// and closes it.
std::unique_ptr<ITKWHTJobService> openContractJob(DemoSession &session, const KDSRecord &node, const QString &file)
{
    std::unique_ptr<ITKWHTJobProjectReader> reader(session.facade->createJobHTProjectReader());
    if (!reader)
        throw HostException(QStringLiteral("the plug-in makes no contract job reader"));
    reader->setHTJobID(node.id());
    reader->setUpdateProgressForm(session.progress);
    // The contract file is read and opened with the bid's own password; no other one is asked for.
    QString password = session.bidProjectService->getBidDataProvider()->getPassWord();
    if (!reader->read(file, password, false, false, true, false, KDSModel(), nullptr, false, false, false))
        throw HostException(QStringLiteral("%1: the contract file does not exist").arg(session.shownPath(file)));
    std::unique_ptr<ITKWHTJobService> job(session.facade->createHTJobService(node));
    if (!job || !job->open(reader->getJobDataProvider(), reader->getJobModel(), file, password, false, false))
        throw HostException(QStringLiteral("%1: the contract job cannot be opened").arg(session.shownPath(file)));
    return job;
}

// What the user does in the contract job's editor: every edit marks the bill for the next apply.
void editContract(DemoSession &session, const KDSModel &contract)
{
    // The edits go into the contract job's model in memory, and nothing here saves the contract
    // file. The bill at index 0 is the one changed, so an empty table is refused first.
    KDSTable bills = contract.findTable(dbnBusinessDB, ptnFBFXBQItem);
    if (bills.isNull() || bills.recordCount() == 0)
        throw HostException(QStringLiteral("the contract job has no sub-item bill to edit"));
    KDSRecord bill = bills[0];
    // A bill of quantity 100 at rate 20 becomes 110 at 25.
    const double quantity = bill.asFloat(pfnQuantity) * 1.1;
    const double rate = bill.asFloat(pfnRate) + 5;
    *session.out << "  edit: " << bill.asString(pfnDescription) << " quantity " << number(bill.asFloat(pfnQuantity))
                 << " -> " << number(quantity) << ", rate " << number(bill.asFloat(pfnRate)) << " -> " << number(rate)
                 << '\n';
    // The new values are written only now because the line printed above still reads the old ones
    // from the bill.
    bill.setValue(pfnQuantity, quantity);
    bill.setValue(pfnRate, rate);
    // The amount has to be set along with its factors, as no calculation derives it here: 110 at
    // 25 gives 2750.
    bill.setValue(QStringLiteral("Amount"), quantity * rate);
    bill.setValue(c_sHTState, 2);

    // The new bill gets its id and all its values before it enters the table. Its amount is again
    // quantity times rate, 40 * 35 = 1400.
    KDSRecord added = bills.newRecord();
    added.setID(bills.primaryKeyNewVal());
    added.setValue(QStringLiteral("Code"), QStringLiteral("DEMO01"));
    added.setValue(pfnDescription, QStringLiteral("Added formwork"));
    added.setValue(pfnUnit, QStringLiteral("m2"));
    added.setValue(pfnQuantity, 40.0);
    added.setValue(pfnRate, 35.0);
    added.setValue(QStringLiteral("Amount"), 1400.0);
    added.setValue(c_sHTState, 2);
    // The new bill goes under the same title as the edited one. Where the bills have no such
    // field, this is skipped.
    if (bill.findField(QStringLiteral("BQItemTitleID")).isValid())
        added.setValue(QStringLiteral("BQItemTitleID"), bill.value(QStringLiteral("BQItemTitleID")));
    // Position 1 is directly after the edited bill, which is at 0.
    bills.insert(1, added);
    *session.out << "  add: " << added.asString(pfnDescription) << ", quantity 40.00, rate 35.00\n";
}

void printMeasurementBills(DemoSession &session, const KDSModel &measurement)
{
    const KDSTable bills = measurement.findTable(dbnBusinessDB, ptnFBFXBQItem);
    for (int i = 0; i < bills.recordCount(); ++i) {
        const KDSRecord bill = bills[i];
        // A change text can span several lines; joined by spaces, it stays on one line of its own.
        QString info = bill.asString(QStringLiteral("JL_ModifiedInfo"));
        info.replace(QLatin1Char('\n'), QLatin1Char(' '));
        *session.out << "  " << bill.asString(QStringLiteral("Code")) << ' ' << bill.asString(pfnDescription)
                     << ": contract quantity " << number(bill.asFloat(QStringLiteral("JL_ContractQuantity")))
                     << ", rate " << number(bill.asFloat(QStringLiteral("JL_ContractRate"))) << ", amount "
                     << number(bill.asFloat(pfnJL_ContractAmount)) << ", measured "
                     << number(bill.asFloat(pfnQuantity));
        // There are three cases: a change text is printed; without one, a bill with no recorded
        // original values gets the note; a bill that has recorded values but no change text gets
        // nothing more.
        if (!info.trimmed().isEmpty())
            *session.out << "  " << info.trimmed();
        else if (bill.asString(QStringLiteral("JL_OriginalFieldValue")).isEmpty())
            *session.out << "  (no change text: no values were recorded for this bill at conversion)";
        *session.out << '\n';
    }
}

// The order matters: the contract job is opened, both targets are set, the bills are edited, the
// edits are applied, and only then is the measurement job printed. The job is closed last, since
// its project service is used up to the apply.
void applyContractJob(DemoSession &session)
{
    if (session.unitIDs.isEmpty())
        throw HostException(QStringLiteral("the bid has no unit project"));
    const int unitID = session.unitIDs.first();
    const KDSModel bid = session.bidProjectService->getProjModel();
    const KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    const KDSRecord node = nodes.findByID(unitID);
    IPRXJobService *measurement = session.bidProjectService->findJobService(unitID);
    if (node.isNull() || !measurement)
        throw HostException(QStringLiteral("the unit of bid node %1 is not open").arg(unitID));
    std::unique_ptr<ITKWHTJobService> job = openContractJob(session, node, demoContractFileOf(session, unitID));
    ITKWHTJobProjectService *projectService = job->getTKWHTJobProjectService();
    IPRXJobProjectService *target = measurement->getJobProjectService();
    // Both levels need their target before the apply: the job gets the unit's job service, and its
    // project service gets the project service of that same unit.
    job->setTarget(measurement);
    projectService->setTarget(target);
    projectService->setProgressForm(session.progress);

    *session.out << "Contract job of " << node.asString(c_sNodeName) << ":\n";
    editContract(session, projectService->getProjModel());
    // This carries the marked bills into the target's model. The measurement job is not saved
    // here, which is why the heading below asks getDataChanged.
    projectService->applyHTsyncJS();
    *session.out << "Measurement job of " << node.asString(c_sNodeName) << " after the apply"
                 << (target->getDataChanged() ? " (changed, not yet saved)" : "") << ":\n";
    printMeasurementBills(session, target->getProjModel());
    // The roll-up takes the contract job's total (its cost index 1); no pricing calculation runs on our
    // platform, so that total is what the contract file holds, whatever the bills were changed to.
    *session.out << "  contract amount of the unit " << number(node.asFloat(pfnJL_ContractAmount))
                 << " (its contract job's total as the file holds it: no pricing calculation recomputes it)";
    // Climbs from the unit to the top of the bid tree. For a unit in a group in the bid, root goes
    // from unit to group to bid and stops there, as the bid has no parent. A unit without a parent
    // is its own root. The comparison with node ends the climb if the parents lead back to the
    // unit.
    KDSRecord root = node;
    for (KDSRecord parent = node.masterRecord(pfnPID); !parent.isNull() && parent != node;
         parent = parent.masterRecord(pfnPID))
        root = parent;
    *session.out << ", of the bid " << number(root.asFloat(pfnJL_ContractAmount)) << '\n';
    job->close();
}

// Initialising this constant puts the step into the list, so runDemo finds it through
// DemoSteps::all() and needs no reference to this function.
const bool registered = DemoSteps::add(900, "apply the first unit's contract job", &applyContractJob);

} // namespace
