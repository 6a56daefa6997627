// The first steps of the demo: a copy of the sample measurement project is read, its bid is opened
// and printed as a tree, and every unit project is opened.

#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostException.h"
#include "HostFolderCopy.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobFileInfo.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "IPRXProgressForm.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace {

const QString c_sNodeName = QStringLiteral("NodeName");

QString amountText(double amount)
{
    return QLocale(QLocale::English).toString(amount, 'f', 2);
}

// Throws instead of handing back a null table, so the steps that loop over the nodes need no check
// of their own.
KDSTable bidNodes(DemoSession &session)
{
    const KDSTable nodes = session.bidProjectService->getProjModel().findTable(dbnBusinessDB, ptnBidNode);
    if (nodes.isNull())
        throw HostException(QStringLiteral("the bid has no table of bid nodes"));
    return nodes;
}

// A null parent reads as 0. printBidTree takes a parent of 0 or less as the mark of a root, so
// nodes with either notation start a tree.
int parentOf(const KDSRecord &node)
{
    return node.isNull(pfnPID) ? 0 : node.asInteger(pfnPID);
}

QString nodeKind(const KDSRecord &node)
{
    switch (node.asInteger(pfnNodeType)) {
    case 0:
        return QStringLiteral("project");
    case 1:
        return QStringLiteral("group");
    case 2:
        // The contract side is read for units only; 0 means inside and every other value outside.
        return node.asInteger(pfnJL_HTType) == 0 ? QStringLiteral("unit inside the contract")
                                                 : QStringLiteral("unit outside the contract");
    default:
        return QStringLiteral("node type %1").arg(node.asInteger(pfnNodeType));
    }
}

// The node and its subtree, children in table order.
void printNode(DemoSession &session, const KDSTable &nodes, const KDSRecord &node, int depth)
{
    *session.out << QString(2 * depth + 2, QLatin1Char(' ')) << node.asString(c_sNodeName) << "  (" << nodeKind(node)
                 << ", contract amount " << amountText(node.asFloat(pfnJL_ContractAmount)) << ")\n";
    // The list of units is built here as a by-product of printing, in the order of the printed
    // tree. openUnits opens the units from it, the resource merge walks it, and the live edit
    // takes its first entry.
    if (node.asInteger(pfnNodeType) == 2)
        session.unitIDs.append(node.id());
    // The table is flat, so each node scans all of it for rows that name it as parent. The
    // recursion prints a child's whole subtree before the next sibling.
    for (int i = 0; i < nodes.recordCount(); ++i) {
        if (parentOf(nodes[i]) == node.id())
            printNode(session, nodes, nodes[i], depth + 1);
    }
}

// A table the unit lacks counts as 0 rows, so the unit is still listed rather than failing the
// step.
int rows(const KDSModel &model, const QString &table)
{
    const KDSTable found = model.findTable(dbnBusinessDB, table);
    return found.isNull() ? 0 : found.recordCount();
}

// Adds a plain "s" unless the count is 1: "1 resource", "0 resources", "3 resources". It suits
// only nouns with a regular plural.
QString counted(int count, const char *singular)
{
    return QStringLiteral("%1 %2%3").arg(QString::number(count), QString::fromLatin1(singular),
                                         count == 1 ? QString() : QStringLiteral("s"));
}

// The bid service says only that a job did not open; the reason is in its file, which the user
// needs named to mend it.
QString whyJobDoesNotOpen(DemoSession &session, int bidNodeID)
{
    // A missing provider, a missing file entry and an empty file name all end in the same message,
    // since in each case there is no path to look at.
    IPRXBidDataProvider *provider = session.bidProjectService->getBidDataProvider();
    IPRXJobFileInfo *info = provider ? provider->findJobFileInfo(bidNodeID) : nullptr;
    if (!info || info->getPRXFile().isEmpty())
        return QStringLiteral("the bid names no job file for bid node %1").arg(bidNodeID);
    // the platform's paths may use Windows separators
    const QString file = QString(info->getPRXFile()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile job(file);
    // Tested before the opening, so that a folder gets its own message instead of the system's
    // error text.
    if (QFileInfo(file).isDir())
        return QStringLiteral("%1: is a folder, not a job file").arg(session.shownPath(file));
    // The file is opened only as a probe and closed again by the destructor of QFile. If this
    // works, the file is readable, and the refusal is put down to the job reader.
    if (!job.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(session.shownPath(file), job.errorString());
    return QStringLiteral("%1: the job reader refuses it").arg(session.shownPath(file));
}

void copySampleProject(DemoSession &session)
{
    HostFolderCopy::copy(session.sampleFolder, session.workFolder);
    // Sorting by name makes the choice repeatable when the folder holds several bid files: the
    // first name wins. QDir matches the pattern without regard to case, so "*.kds" files are found
    // too.
    const QStringList bidFiles = QDir(session.workFolder).entryList({QStringLiteral("*.KDS")}, QDir::Files, QDir::Name);
    if (bidFiles.isEmpty())
        throw HostException(QStringLiteral("the sample project \"%1\" has no bid file").arg(session.sampleFolder));
    // The later steps read the bid through this path, so it points into the copy and not into the
    // sample folder.
    session.bidFile = QDir(session.workFolder).absoluteFilePath(bidFiles.first());
    if (session.isWorkFolderTemporary)
        *session.out << "Work folder: a temporary copy, removed at the end (--work DIR keeps one)\n";
    else
        *session.out << "Work folder: " << session.workFolder << '\n';
}

// Leaves the open bid in the session: bidService owns the service, and bidProjectService is the
// plain pointer through which the later steps reach the models and jobs.
void readBidProject(DemoSession &session)
{
    std::unique_ptr<IPRXBidProjectReader> reader(session.facade->createBidProjectReader());
    if (!reader)
        throw HostException(QStringLiteral("the plug-in makes no bid project reader"));
    reader->setUpdateProgressForm(session.progress);
    // read() fills both through references; the provider stays null until then.
    IPRXBidDataProvider *provider = nullptr;
    bool isUpdated = false;
    if (!reader->read(session.bidFile, provider, QString(), isUpdated, false, false, false, true, false))
        throw HostException(QStringLiteral("the bid project \"%1\" cannot be read").arg(session.shownPath(session.bidFile)));
    // From here to the release() below, an exception or an early throw, such as for a missing bid
    // service, still deletes the provider.
    std::unique_ptr<IPRXBidDataProvider> owned(provider);
    *session.out << "Read " << QFileInfo(session.bidFile).fileName() << ": " << provider->getJobCount()
                 << " unit projects" << (isUpdated ? ", upgraded" : "") << '\n';

    session.bidService.reset(session.facade->createBidService());
    if (!session.bidService)
        throw HostException(QStringLiteral("the plug-in makes no bid service"));
    // the bid service takes the provider over, also when the opening fails
    const bool opened = session.bidService->open(owned.release(), session.bidFile, QString(), false, KDSModel(), true);
    session.bidProjectService = session.bidService->getBidProjectService();
    // A null project service counts as a failed opening even if open() reported success, because
    // the later steps use the pointer without testing it.
    if (!opened || !session.bidProjectService)
        throw HostException(QStringLiteral("the bid \"%1\" cannot be opened").arg(session.shownPath(session.bidFile)));
    *session.out << "Opened the bid\n";
}

void printBidTree(DemoSession &session)
{
    const KDSTable nodes = bidNodes(session);
    *session.out << "Bid tree:\n";
    // Emptied first because printNode only appends; a second run would otherwise list each unit
    // twice.
    session.unitIDs.clear();
    for (int i = 0; i < nodes.recordCount(); ++i) {
        if (parentOf(nodes[i]) <= 0)
            printNode(session, nodes, nodes[i], 0);
    }
}

// Needs the unit list that printBidTree fills. The later steps fetch the jobs with findJobService,
// which relies on their having been opened here.
void openUnits(DemoSession &session)
{
    const KDSTable nodes = bidNodes(session);
    *session.out << "Unit projects:\n";
    session.progress->start(QStringLiteral("Opening the unit projects"));
    for (int k = 0; k < session.unitIDs.size(); ++k) {
        const KDSRecord node = nodes.findByID(session.unitIDs.at(k));
        // Integer division gives the share of units already done: with 3 units the steps show 0,
        // 33 and 66. The loop body runs only when the list has entries, so the divisor is not 0.
        session.progress->setProgress(QStringLiteral("Opening %1").arg(node.asString(c_sNodeName)),
                                      k * 100 / session.unitIDs.size());
        IPRXJobService *job = session.bidProjectService->openJob(node);
        if (!job) {
            throw HostException(QStringLiteral("the unit \"%1\" cannot be opened: %2")
                                    .arg(node.asString(c_sNodeName), whyJobDoesNotOpen(session, node.id())));
        }
        const KDSModel model = job->getJobProjectService()->getProjModel();
        *session.out << "  " << node.asString(c_sNodeName) << ": " << counted(rows(model, ptnFBFXBQItem), "sub-item bill")
                     << ", " << counted(rows(model, ptnCSXMMeasureItem), "measure bill") << ", "
                     << counted(rows(model, ptnFBFXNormItem) + rows(model, ptnCSXMNormItem), "norm item") << ", "
                     << counted(rows(model, ptnResource), "resource") << '\n';
    }
    // The loop stays below 100, so the full mark is set here, also for a bid without units.
    session.progress->setProgress(QStringLiteral("Opened %1 unit projects").arg(session.unitIDs.size()), 100);
    session.progress->finish();
}

// Registered while the program's statics are initialised. The steps depend on this order: the copy
// sets the bid file, reading opens the bid, printing collects the units, and the last step opens
// them. The && stops at the first add that returns false.
const bool registered = DemoSteps::add(100, "copy the sample project", &copySampleProject)
    && DemoSteps::add(200, "read the bid project and open its bid", &readBidProject)
    && DemoSteps::add(300, "print the bid tree", &printBidTree)
    && DemoSteps::add(400, "open every unit project", &openUnits);

} // namespace
