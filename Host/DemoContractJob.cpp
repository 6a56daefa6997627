// A step of the demo: the contract job of the first unit, the editable copy of its contract bill, is
// opened from the bid (the bid project service reads it with the plug-in's contract job reader), and
// its bills are printed beside the contract quantities of the unit's measurement job.

#include "DemoContractFile.h"
#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostException.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobProjectService.h"
#include "IPRXMultiCommandLog.h"
#include "ITKWBidProjectService.h"
#include "ITKWHTJobProjectService.h"
#include "ITKWHTJobService.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <memory>

namespace {

const QString c_sNodeName = QStringLiteral("NodeName");

QString number(double value)
{
    return QLocale(QLocale::English).toString(value, 'f', 2);
}

// The bills of one table: the contract job's quantity beside the measurement job's contract quantity;
// answers how many of them differ.
int printBills(DemoSession &session, const char *kind, const KDSModel &contract, const KDSModel &measurement,
               const QString &table)
{
    const KDSTable contractBills = contract.findTable(dbnBusinessDB, table);
    const KDSTable measuredBills = measurement.findTable(dbnBusinessDB, table);
    if (contractBills.isNull())
        throw HostException(QStringLiteral("the contract job has no table %1").arg(table));
    int differing = 0;
    for (int i = 0; i < contractBills.recordCount(); ++i) {
        const KDSRecord bill = contractBills[i];
        // records of the two jobs with the same id are the same item
        const KDSRecord measured = measuredBills.isNull() ? KDSRecord() : measuredBills.findByID(bill.id());
        *session.out << "  " << kind << ' ' << bill.asString(QStringLiteral("Code")) << ' '
                     << bill.asString(QStringLiteral("Description")) << ": contract job " << number(bill.asFloat(pfnQuantity));
        if (measured.isNull()) {
            *session.out << ", not in the measurement job\n";
            ++differing;
            continue;
        }
        const double contractQuantity = measured.asFloat(QStringLiteral("JL_ContractQuantity"));
        *session.out << ", measurement job's contract quantity " << number(contractQuantity) << '\n';
        if (std::abs(contractQuantity - bill.asFloat(pfnQuantity)) > 1e-9)
            ++differing;
    }
    return differing;
}

void openContractJob(DemoSession &session)
{
    if (session.unitIDs.isEmpty())
        throw HostException(QStringLiteral("the bid has no unit project"));
    const int unitID = session.unitIDs.first();
    const KDSTable nodes = session.bidProjectService->getProjModel().findTable(dbnBusinessDB, ptnBidNode);
    const KDSRecord node = nodes.findByID(unitID);
    IPRXJobService *measurement = session.bidProjectService->findJobService(unitID);
    if (node.isNull() || !measurement)
        throw HostException(QStringLiteral("the unit of bid node %1 is not open").arg(unitID));
    const QString file = demoContractFileOf(session, unitID);

    if (!QFileInfo::exists(file))
        throw HostException(QStringLiteral("%1: the contract file does not exist").arg(session.shownPath(file)));
    auto *bidProject = dynamic_cast<ITKWBidProjectService *>(session.bidProjectService);
    if (!bidProject)
        throw HostException(QStringLiteral("the plug-in's bid project service is not a measurement bid's"));
    // the contract job belongs to the host; the bid links it to itself and names it after the unit
    std::unique_ptr<ITKWHTJobService> job(bidProject->getHTJobService(node));
    if (!job)
        throw HostException(QStringLiteral("%1: the contract job cannot be opened").arg(session.shownPath(file)));
    ITKWHTJobProjectService *projectService = job->getTKWHTJobProjectService();
    if (!projectService)
        throw HostException(QStringLiteral("the contract job of %1 has no contract job project service")
                                .arg(node.asString(c_sNodeName)));
    // the measurement job is what an apply would write to; it stays open in the bid meanwhile
    job->setTarget(measurement);
    projectService->setTarget(measurement->getJobProjectService());

    const KDSModel contract = projectService->getProjModel();
    const KDSModel measured = measurement->getJobProjectService()->getProjModel();
    *session.out << "Contract job of " << node.asString(c_sNodeName) << " (" << QFileInfo(file).fileName()
                 << ", command log " << projectService->getCommandLog()->getFileName() << "):\n";
    const int differing = printBills(session, "sub-item bill", contract, measured, ptnFBFXBQItem)
        + printBills(session, "measure bill", contract, measured, ptnCSXMMeasureItem);
    if (differing == 0)
        *session.out << "  every bill of the contract job agrees with the measurement job's contract quantity\n";
    else
        *session.out << "  " << differing << " bills of the contract job differ from the measurement job\n";
    job->close();
}

const bool registered = DemoSteps::add(450, "open the first unit's contract job", &openContractJob);

} // namespace
