// Converting a pricing project into a measurement project: `tkwhost convert`, and the first step of the
// demo, which converts the sample pricing project before it goes on with the sample measurement project.

#include "DemoConvert.h"

#include "DemoSession.h"
#include "DemoSteps.h"
#include "HostContextService.h"
#include "HostException.h"
#include "HostFolderCopy.h"
#include "HostPlugin.h"
#include "HostPluginList.h"
#include "HostSignals.h"
#include "ITKWBidDataProvider.h"
#include "ITKWNewTKWService.h"
#include "ITKWServiceFacade.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidProjectService.h"
#include "IPRXBidService.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "IPRXProgressForm.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "TerminalProgressForm.h"
#include "VNOException.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace {

const QString c_sNodeName = QStringLiteral("NodeName");

QString amountText(double amount)
{
    return QLocale(QLocale::English).toString(amount, 'f', 2);
}

// A missing table counts as 0 rows, so the report can be printed for a unit that lacks one of the
// tables.
int rows(const KDSModel &model, const QString &table)
{
    const KDSTable found = model.findTable(dbnBusinessDB, table);
    return found.isNull() ? 0 : found.recordCount();
}

// The plural is a plain "s", so the singular must be a word that takes it: 1 gives "1 norm item",
// 0 gives "0 norm items".
QString counted(int count, const char *singular)
{
    return QStringLiteral("%1 %2%3").arg(QString::number(count), QString::fromLatin1(singular),
                                         count == 1 ? QString() : QStringLiteral("s"));
}

QString bidFileIn(const QString &folder)
{
    // Sorting by name makes the choice repeatable when the folder holds several bid files: the
    // first name is taken. The filter ignores case, and subfolders are not searched.
    const QStringList bidFiles = QDir(folder).entryList({QStringLiteral("*.KDS")}, QDir::Files, QDir::Name);
    if (bidFiles.isEmpty())
        throw HostException(QStringLiteral("the pricing project \"%1\" has no bid file").arg(folder));
    return QDir(folder).absoluteFilePath(bidFiles.first());
}

// A null parent becomes 0, so a node with no parent and one with parent 0 are both top nodes to
// printConverted. Node ids must therefore be above 0.
int parentOf(const KDSRecord &node)
{
    return node.isNull(pfnPID) ? 0 : node.asInteger(pfnPID);
}

// Prints the node and then, depth first, the nodes whose parent it is, by going through the whole
// table at each level. Depth 0 is indented by 2 spaces, depth 2 by 6. The ids of the units are
// appended in the printed order, and printConverted opens the units from that list.
void printNode(QTextStream &out, const KDSTable &nodes, const KDSRecord &node, int depth, QList<int> &units)
{
    out << QString(2 * depth + 2, QLatin1Char(' ')) << node.asString(c_sNodeName);
    if (node.asInteger(pfnNodeType) == 2) {
        units.append(node.id());
        out << "  (unit, amount " << amountText(node.asFloat(QStringLiteral("Amount"))) << ')';
    }
    out << '\n';
    for (int i = 0; i < nodes.recordCount(); ++i) {
        if (parentOf(nodes[i]) == node.id())
            printNode(out, nodes, nodes[i], depth + 1, units);
    }
}

// The converted project as the measurement product opens it.
void printConverted(ITKWServiceFacade &facade, QTextStream &out, const QString &bidFile)
{
    std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
    IPRXBidDataProvider *provider = nullptr;
    bool isUpdated = false;
    if (!reader || !reader->read(bidFile, provider, QString(), isUpdated, false, false, false, true, false))
        throw HostException(QStringLiteral("the converted bid \"%1\" cannot be read").arg(bidFile));
    // read hands the provider back through its pointer argument. It is owned here from then on, so
    // it is deleted if no bid service can be made.
    std::unique_ptr<IPRXBidDataProvider> owned(provider);
    std::unique_ptr<IPRXBidService> bidService(facade.createBidService());
    // The order of the conditions matters: release() runs only when there is a bid service to take
    // the provider. Without one, owned still holds it.
    if (!bidService || !bidService->open(owned.release(), bidFile, QString(), false, reader->getBidModel(), true)
        || !bidService->getBidProjectService())
        throw HostException(QStringLiteral("the converted bid \"%1\" cannot be opened").arg(bidFile));
    IPRXBidProjectService *project = bidService->getBidProjectService();
    const KDSModel bid = project->getProjModel();
    const KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    if (nodes.isNull())
        throw HostException(QStringLiteral("the converted bid \"%1\" has no table of bid nodes").arg(bidFile));

    out << "Converted bid tree:\n";
    QList<int> units;
    for (int i = 0; i < nodes.recordCount(); ++i) {
        if (parentOf(nodes[i]) <= 0)
            printNode(out, nodes, nodes[i], 0, units);
    }
    out << "Converted unit projects:\n";
    for (int id : qAsConst(units)) {
        const KDSRecord node = nodes.findByID(id);
        // The units are opened one by one through the bid's project service, so one that cannot be
        // opened fails the conversion although the bid itself was readable.
        IPRXJobService *job = project->openJob(node);
        if (!job)
            throw HostException(QStringLiteral("the converted unit \"%1\" cannot be opened").arg(node.asString(c_sNodeName)));
        const KDSModel model = job->getJobProjectService()->getProjModel();
        out << "  " << node.asString(c_sNodeName) << ": " << counted(rows(model, ptnFBFXBQItem), "sub-item bill") << ", "
            << counted(rows(model, ptnCSXMMeasureItem), "measure bill") << ", "
            << counted(rows(model, ptnFBFXNormItem) + rows(model, ptnCSXMNormItem), "norm item") << ", "
            << counted(rows(model, ptnResource), "resource") << '\n';
    }
    out << "Resource summary of the converted bid: " << counted(rows(bid, ptnResource), "resource") << '\n';
}

void convertSamplePricingProject(DemoSession &session)
{
    // absolutePath drops the last part of the sample folder: samples/measurement gives samples,
    // and the pricing project is samples/pricing beside it.
    const QString pricing = QFileInfo(session.sampleFolder).absolutePath() + QStringLiteral("/pricing");
    const QString target = session.workFolder + QStringLiteral("/ConvertedPricing");
    try {
        convertPricingProject(*session.facade, session.progress, *session.out, pricing, target,
                              session.isWorkFolderTemporary ? QStringLiteral("the temporary work folder") : target);
    } catch (const VNOException &e) {
        // In a folder the user named, the paths in the message are still good. The exception goes
        // on unchanged, and runDemo adds the step's title and the code.
        if (!session.isWorkFolderTemporary)
            throw;
        // the copy is gone when the user reads the message: its files are named by the pricing sample's,
        // not by the measurement sample's, as the other steps' copies are
        QString message = e.getMessage();
        message.replace(target + QLatin1Char('/'), pricing + QLatin1Char('/'));
        // The type changes on purpose: runDemo only puts the title before a HostException, while
        // in a VNOException it would replace the work folder by the measurement sample's. The code
        // is added here because that handler does not print one.
        throw HostException(QStringLiteral("%1 (code %2)").arg(message, QString::number(e.getCode())));
    }
}

// An out folder inside the pricing project would receive the copy while the copy reads the project,
// copying itself into itself, and would change the project, which is only read.
void refuseOutFolderInside(const QString &pricingFolder, const QString &outFolder)
{
    if (HostFolderCopy::isWithin(outFolder, pricingFolder, true))
        throw HostException(QStringLiteral("the folder \"%1\" is the pricing project").arg(outFolder));
    if (HostFolderCopy::isWithin(outFolder, pricingFolder, false))
        throw HostException(QStringLiteral("the folder \"%1\" lies inside the pricing project \"%2\"").arg(outFolder, pricingFolder));
}

// What a refused, failed or stopped conversion leaves of the out folder: what it was before, a new
// folder removed again (with the folders made above it), an empty one emptied. The copy in it is the
// host's own, half converted, and a second run needs the folder empty.
class OutFolderRestore
{
public:
    // Must be constructed before the folder is made, because it records what is missing at that
    // moment. It walks up to the first path that exists: for /data/a/b with only /data present,
    // m_highestMade ends as /data/a. It stays empty when the folder is already there.
    explicit OutFolderRestore(const QString &folder)
        : m_folder(folder)
    {
        // exists() follows links and is false for a link whose target is gone. The extra test
        // counts such a link as present, so the walk stops there and it is not recorded for
        // removal.
        for (QString path = folder; !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();) {
            m_highestMade = path;
            const QString parent = QFileInfo(path).path();
            // The top of the file system is its own parent; without this the loop would not end.
            if (parent == path)
                break;
            path = parent;
        }
    }
    // A copy would have a destructor of its own and could empty the folder after keep() was called
    // on the other one.
    OutFolderRestore(const OutFolderRestore &) = delete;
    OutFolderRestore &operator=(const OutFolderRestore &) = delete;
    ~OutFolderRestore()
    {
        if (m_kept)
            return;
        if (!m_highestMade.isEmpty()) {
            QDir(m_highestMade).removeRecursively();
            return;
        }
        const QDir folder(m_folder);
        // Everything found here came from the conversion, because convertPricingProject refuses a
        // folder that is not empty. Hidden and system entries are included, as a second run would
        // be refused because of them too.
        for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            // A link to a folder is removed as a link; going into it would delete files outside
            // the out folder.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

    void keep() { m_kept = true; }

private:
    QString m_folder;
    // The topmost folder that did not exist before; empty when the out folder itself existed.
    QString m_highestMade;
    bool m_kept = false;
};

const bool registered = DemoSteps::add(70, "convert the sample pricing project", &convertSamplePricingProject);

} // namespace

// Copies the pricing project into the out folder, converts the copy in place, then opens the
// result again and prints it. The checks come before anything is written, and from the copy on any
// exception makes restore undo the folder. progress may be null.
void convertPricingProject(ITKWServiceFacade &facade, IPRXProgressForm *progress, QTextStream &out,
                           const QString &pricingFolder, const QString &outFolder, const QString &shownOutFolder)
{
    if (!QFileInfo(pricingFolder).isDir())
        throw HostException(QStringLiteral("the pricing project \"%1\" does not exist").arg(pricingFolder));
    const QString pricingBid = bidFileIn(pricingFolder);
    const QString target = QDir(outFolder).absolutePath();
    refuseOutFolderInside(pricingFolder, target);
    if (QFileInfo(target).isDir() && !QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw HostException(QStringLiteral("the folder \"%1\" is not empty").arg(target));
    // Declared before the readers and services, so on a failure these are destroyed first and the
    // folder is cleared after them.
    OutFolderRestore restore(target);
    HostFolderCopy::makeFolder(target);
    HostFolderCopy::copy(pricingFolder, target);
    // The bid file of the same name in the copy. The work is done on this one, while the messages
    // name the pricing project's own file, which the user knows.
    const QString bidFile = QDir(target).absoluteFilePath(QFileInfo(pricingBid).fileName());

    std::unique_ptr<IPRXBidProjectReader> pricingReader(facade.createPRXBidProjectReader());
    IPRXBidDataProvider *pricing = nullptr;
    bool isUpdated = false;
    if (!pricingReader || !pricingReader->read(bidFile, pricing, QString(), isUpdated, false, false, false, true, false))
        throw HostException(QStringLiteral("the pricing project \"%1\" cannot be read").arg(pricingBid));
    // provider below is made from this pointer. As ownedPricing is declared first, it is destroyed
    // after provider and service.
    std::unique_ptr<IPRXBidDataProvider> ownedPricing(pricing);

    std::unique_ptr<ITKWNewTKWService> service(facade.createNewTKWService(nullptr));
    if (!service)
        throw HostException(QStringLiteral("the plug-in makes no new-project service"));
    std::unique_ptr<ITKWBidDataProvider> provider(service->createTKWBidDataProvider(pricing));
    if (!provider)
        throw HostException(QStringLiteral("the pricing project \"%1\" cannot be read").arg(pricingBid));
    service->setNewTKWProgressForm(progress);
    if (progress)
        progress->start(QStringLiteral("正在生成验工计价"));
    try {
        service->transferPRXToTKW(provider.get(), true);
    } catch (...) {
        // The progress display is ended on any exception, which then goes on unchanged to the
        // caller.
        if (progress)
            progress->finish();
        throw;
    }
    if (progress)
        progress->finish();
    // the conversion's worker threads cannot be stopped half-way: a Ctrl-C meanwhile is met here, before
    // anything reports the conversion as done
    HostSignals::throwIfReceived();
    out << "Converted the pricing project " << pricingFolder << " into "
        << (shownOutFolder.isEmpty() ? target : shownOutFolder) << ": " << provider->getJobCount()
        << " unit projects\n";
    // Reading the result back is part of the conversion: if it cannot be opened, the out folder is
    // restored as after any other failure.
    printConverted(facade, out, bidFile);
    HostSignals::throwIfReceived();
    // Called only after the last check for a signal; from here on the converted project stays.
    restore.keep();
}

// Sets up the plug-in in the same order as runDemo, but with no session or work folder. The facade
// is declared last, so it is destroyed before the context, the plug-in list and the plug-in it
// came from.
void runConvert(const DemoOptions &options, const QString &pricingFolder, const QString &outFolder, QTextStream &out)
{
    const QString installRoot = QDir(options.installRoot).absolutePath();
    if (!QDir(installRoot).exists())
        throw HostException(QStringLiteral("the install root \"%1\" does not exist").arg(installRoot));
    HostPlugin plugin(options.pluginFile);
    PRXInstallPathUtils::setInstallRoot(installRoot);
    HostContextService context = HostContextService::fromInstallRoot(installRoot, options.region, options.edition);
    HostPluginList plugins;
    TerminalProgressForm progress;
    QString engineText = installRoot;
    plugin.initEngine()(engineText);
    std::unique_ptr<ITKWServiceFacade> facade(plugin.getServiceFacade()(&context, plugins.list()));
    if (!facade)
        throw HostException(QStringLiteral("the plug-in gives no service facade"));
    convertPricingProject(*facade, &progress, out, QDir(pricingFolder).absolutePath(), outFolder);
    // the converted project stays: only its report is lost
    flushResults(out);
}
