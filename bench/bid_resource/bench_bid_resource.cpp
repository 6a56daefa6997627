// What applying a bid-level resource edit costs per job: a bid of 4, 16 and 64 unit projects, each a
// job file of 50 resources that every unit shares (so each bid resource has a detail row per unit),
// every resource's market rate edited in the temp model, then applied. The jobs are closed, as in a
// bid just opened: each is opened, written, saved and closed again. Each size runs in a fresh process
// of its own; the first apply is what a user meets, the second (another edit) follows it.
// Prints its figures. Usage: bench_bid_resource [largest job count]   (--size N runs one size)

#include "BenchSizes.h"
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidProjectService.h"
#include "IPRXBidService.h"
#include "ITKWBidServiceContioner.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXInstallPathUtils.h"
#include "PRXNameConsts.h"
#include "TKWBidResourceService.h"
#include "TKWServiceFacade.h"
#include "TKWSyncJobResToBid.h"
#include "TestModels.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

const int c_resources = 50;

KDSModel makeJob(int unit)
{
    KDSModel job = tkwtest::jobModel();
    KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    for (int i = 0; i < c_resources; ++i) {
        KDSRecord r = resources.newRecord();
        r.setValue(QStringLiteral("Code"), QStringLiteral("R%1").arg(i));
        r.setValue(QStringLiteral("CostTypeID"), 1 + i % 3);
        r.setValue(QStringLiteral("Description"), QStringLiteral("resource %1").arg(i));
        r.setValue(QStringLiteral("Unit"), QStringLiteral("t"));
        r.setValue(QStringLiteral("MarketRate"), 10.0 + i);
        r.setValue(QStringLiteral("BudgetRate"), 9.0 + i);
        r.setValue(QStringLiteral("Quantity"), 1.0 + unit);
        r.setValue(QStringLiteral("IsRefered"), true);
        r.setValue(QStringLiteral("IsSysDeltaRes"), false);
        r.setValue(QStringLiteral("JL_BalanceStyle"), 1);
        resources.append(r);
    }
    return job;
}

QString makeProject(const QString &folder, int jobs)
{
    KDSModel bid = tkwtest::bidModel();
    for (int index = 1; index <= 3; ++index)
        tkwtest::addPeriod(bid, index, index);
    bid.findTable(dbnBusinessDB, ptnJL_Option).record(0).setValue(QStringLiteral("JL_CurPeriodID"), 3);
    const KDSRecord root = tkwtest::addBidNode(bid, QStringLiteral("Project"), 0);
    QDir().mkpath(folder + QStringLiteral("/KDSFiles"));
    for (int i = 0; i < jobs; ++i) {
        const KDSRecord unit = tkwtest::addBidNode(bid, QStringLiteral("Unit %1").arg(i + 1), 2, root.id());
        const KDSModel job = makeJob(i);
        TKWSyncJobResToBid::syncAllJobResToBid(bid, job, unit.id());
        job.saveToFile(folder + QStringLiteral("/KDSFiles/Job%1.KDS").arg(unit.id()));
    }
    const QString file = folder + QStringLiteral("/Bid.KDS");
    bid.saveToFile(file);
    return file;
}

double apply(TKWBidResourceService &service, double factor)
{
    service.updateTempModel();
    KDSTable resources = service.getTempModel().findTable(dbnBusinessDB, ptnResource);
    for (int i = 0; i < resources.recordCount(); ++i) {
        KDSRecord resource = resources.record(i);
        resource.setValue(QStringLiteral("MarketRate"), resource.asFloat(QStringLiteral("MarketRate")) * factor);
    }
    QElapsedTimer timer;
    timer.start();
    service.syncModifyToJobs();
    return double(timer.nsecsElapsed());
}

int runSize(int jobs)
{
    PRXInstallPathUtils::setInstallRoot(QStringLiteral(TKW_DATA_ROOT));
    QTemporaryDir dir;
    const QString bidFile = makeProject(dir.path(), jobs);
    tkwtest::FakeContextService context(QStringLiteral("DemoRegion"), QStringLiteral("Standard"));
    tkwtest::FakePluginList plugins;
    TKWServiceFacade facade(&context, plugins.list());
    std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
    IPRXBidDataProvider *provider = nullptr;
    bool isUpdated = false;
    if (!reader->read(bidFile, provider, QString(), isUpdated, false, false, false, false, false))
        return 1;
    std::unique_ptr<IPRXBidService> bid(facade.createBidService());
    if (!bid->open(provider, bidFile, QString(), false, KDSModel(), false))
        return 1;
    auto *container = dynamic_cast<ITKWBidServiceContioner *>(bid->getBidServiceContioner());
    auto *service = dynamic_cast<TKWBidResourceService *>(container->getTKWBidResourceService());
    const double first = apply(*service, 1.05);
    const double second = apply(*service, 1.05);
    // the edits must have reached the closed jobs' files, or the figures measure nothing (both applies
    // start from the bid's rate: the apply writes the jobs, the bid's summary follows them on their next sync)
    const QDir jobFolder(dir.path() + QStringLiteral("/KDSFiles"));
    const QStringList jobFiles = jobFolder.entryList({QStringLiteral("Job*.KDS")}, QDir::Files, QDir::Name);
    const KDSModel saved = KDSModel::loadFromFile(jobFolder.filePath(jobFiles.value(0)));
    const KDSTable savedResources = saved.findTable(dbnBusinessDB, ptnResource);
    if (savedResources.recordCount() == 0 || qAbs(savedResources.record(0).asFloat(QStringLiteral("MarketRate")) - 10.0 * 1.05) > 1e-9) {
        QTextStream(stderr) << "the edits did not reach the job files: " << jobFiles.value(0) << " " << savedResources.record(0).asFloat(QStringLiteral("MarketRate")) << "\n";
        return 1;
    }
    QTextStream(stdout) << QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                               .arg(jobs, 4)
                               .arg(jobs * c_resources, 13)
                               .arg(first / 1e6, 15, 'f', 1)
                               .arg(first / jobs / 1e6, 16, 'f', 2)
                               .arg(second / jobs / 1e6, 17, 'f', 2);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return tkwtest::runSizesInFreshProcesses(
        app, "jobs | job resources | first apply: ms | first: ms per job | second: ms per job",
        4, 4, 64, runSize);
}
