// The last step of the demo: a copy of the old measurement sample (files an older program wrote) is
// read with the plug-in's bid project reader, which upgrades the bid and its jobs; the demo prints
// which files were upgraded from which version to which, then the bid tree and the unit lines.

#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostException.h"
#include "HostFolderCopy.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidProjectService.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXNameConsts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace {

const QString c_sNodeName = QStringLiteral("NodeName");

// The bid file and the job files of the project folder, by name, with their versions.
QList<QPair<QString, QString>> fileVersions(const QString &folder)
{
    // Bid files come first, then the job files, each group sorted by name. The caller relies on
    // that order twice: it takes the first entry as the bid file, and it pairs two of these lists
    // by index.
    QList<QPair<QString, QString>> versions;
    const QStringList bids = QDir(folder).entryList({QStringLiteral("*.KDS")}, QDir::Files, QDir::Name);
    for (const QString &name : bids)
        versions.append({name, KDSModelFile::readVersion(folder + QLatin1Char('/') + name)});
    // Without a KDSFiles folder entryList gives an empty list, so the result then holds the bid
    // files alone.
    const QString jobs = folder + QStringLiteral("/KDSFiles");
    for (const QString &name : QDir(jobs).entryList({QStringLiteral("*.KDS")}, QDir::Files, QDir::Name))
        versions.append({QStringLiteral("KDSFiles/") + name, KDSModelFile::readVersion(jobs + QLatin1Char('/') + name)});
    return versions;
}

// A file can have an empty version; the placeholder keeps the upgrade message readable as
// "upgraded from no version to ...".
QString versionText(const QString &version)
{
    return version.isEmpty() ? QStringLiteral("no version") : version;
}

// A table the model does not have counts as 0 rows, so a unit without it still gets its summary
// line.
int rows(const KDSModel &model, const QString &table)
{
    const KDSTable found = model.findTable(dbnBusinessDB, table);
    return found.isNull() ? 0 : found.recordCount();
}

// Adds a plain "s" unless the count is 1: 0 gives "0 resources", 1 gives "1 resource". It suits
// only words with a regular plural.
QString counted(int count, const char *singular)
{
    return QStringLiteral("%1 %2%3").arg(QString::number(count), QString::fromLatin1(singular),
                                         count == 1 ? QString() : QStringLiteral("s"));
}

// Prints the node, then its children, depth first, by scanning the whole table for rows whose
// parent id is this node's id. Siblings keep their table order, and units collects ids in the
// order printed. Depth 1 indents by 4 spaces, depth 2 by 6.
void printTree(DemoSession &session, const KDSTable &nodes, const KDSRecord &node, int depth, QList<int> &units)
{
    *session.out << QString(2 * depth + 2, QLatin1Char(' ')) << node.asString(c_sNodeName) << "  (contract amount "
                 << QLocale(QLocale::English).toString(node.asFloat(pfnJL_ContractAmount), 'f', 2) << ")\n";
    // Nodes of type 2 are the ones openOldProject later opens as jobs.
    if (node.asInteger(pfnNodeType) == 2)
        units.append(node.id());
    for (int i = 0; i < nodes.recordCount(); ++i) {
        if (!nodes[i].isNull(pfnPID) && nodes[i].asInteger(pfnPID) == node.id())
            printTree(session, nodes, nodes[i], depth + 1, units);
    }
}

void openOldProject(DemoSession &session)
{
    // The old sample is a sibling of the session's sample folder: for "samples/a" it is
    // "samples/old-measurement".
    const QString sample = QFileInfo(session.sampleFolder).dir().filePath(QStringLiteral("old-measurement"));
    const QString folder = session.workFolder + QStringLiteral("/old-measurement");
    HostFolderCopy::copy(sample, folder);
    // Must be taken before the reader runs: the later comparison reads the same files again, and
    // their earlier versions would be lost.
    const QList<QPair<QString, QString>> before = fileVersions(folder);
    if (before.isEmpty() || !before.first().first.endsWith(QLatin1String(".KDS")))
        throw HostException(QStringLiteral("the old sample project \"%1\" has no bid file").arg(sample));
    const QString bidFile = folder + QLatin1Char('/') + before.first().first;

    std::unique_ptr<IPRXBidProjectReader> reader(session.facade->createBidProjectReader());
    if (!reader)
        throw HostException(QStringLiteral("the plug-in makes no bid project reader"));
    reader->setUpdateProgressForm(session.progress);
    IPRXBidDataProvider *provider = nullptr;
    bool isUpdated = false;
    if (!reader->read(bidFile, provider, QString(), isUpdated, false, false, false, true, false))
        throw HostException(QStringLiteral("the old bid project \"%1\" cannot be read").arg(bidFile));
    // Holds the provider while the report is written, so that an exception on the way frees it.
    std::unique_ptr<IPRXBidDataProvider> owned(provider);
    *session.out << "Old project " << QFileInfo(bidFile).fileName() << ": " << (isUpdated ? "upgraded" : "current")
                 << '\n';
    const QList<QPair<QString, QString>> after = fileVersions(folder);
    // Both lists are sorted alike, so index i names the same file in each as long as reading adds
    // or removes none. Files with an unchanged version print nothing.
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        if (before.at(i).second != after.at(i).second)
            *session.out << "  " << before.at(i).first << ": upgraded from " << versionText(before.at(i).second)
                         << " to " << versionText(after.at(i).second) << '\n';
    }

    std::unique_ptr<IPRXBidService> bid(session.facade->createBidService());
    if (!bid)
        throw HostException(QStringLiteral("the plug-in makes no bid service"));
    // release() hands the provider over to the bid service. The service is declared after the
    // reader and so is destroyed first, while the reader whose model it was given still exists.
    const bool opened = bid->open(owned.release(), bidFile, QString(), false, reader->getBidModel(), true);
    IPRXBidProjectService *project = bid->getBidProjectService();
    if (!opened || !project)
        throw HostException(QStringLiteral("the upgraded bid \"%1\" cannot be opened").arg(bidFile));
    const KDSTable nodes = project->getProjModel().findTable(dbnBusinessDB, ptnBidNode);
    if (nodes.isNull())
        throw HostException(QStringLiteral("the upgraded bid has no table of bid nodes"));
    *session.out << "  Bid tree:\n";
    QList<int> units;
    for (int i = 0; i < nodes.recordCount(); ++i) {
        // A root has a null parent id or one of 0 or below; the other nodes are reached through
        // printTree's recursion.
        if (nodes[i].isNull(pfnPID) || nodes[i].asInteger(pfnPID) <= 0)
            printTree(session, nodes, nodes[i], 1, units);
    }
    *session.out << "  Unit projects:\n";
    for (const int id : units) {
        const KDSRecord node = nodes.findByID(id);
        IPRXJobService *job = project->openJob(node);
        if (!job)
            throw HostException(QStringLiteral("the upgraded unit \"%1\" cannot be opened").arg(node.asString(c_sNodeName)));
        // The counts come from the unit's own model, not the bid's. Norm items are added up over
        // two tables: 3 rows and 2 rows print as "5 norm items".
        const KDSModel model = job->getJobProjectService()->getProjModel();
        *session.out << "    " << node.asString(c_sNodeName) << ": " << counted(rows(model, ptnFBFXBQItem), "sub-item bill")
                     << ", " << counted(rows(model, ptnCSXMMeasureItem), "measure bill") << ", "
                     << counted(rows(model, ptnFBFXNormItem) + rows(model, ptnCSXMNormItem), "norm item") << ", "
                     << counted(rows(model, ptnResource), "resource") << '\n';
    }
}

// The initialiser's call is what matters here, not the value: it registers the step before main.
// Order 1000 places it after steps with lower numbers.
const bool registered = DemoSteps::add(1000, "open the old sample project, upgraded", &openOldProject);

} // namespace
