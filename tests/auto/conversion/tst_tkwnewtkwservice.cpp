/*
 * Converts a sample pricing project in place into a measurement project and checks the files,
 * progress reports, plug-in calls and exceptions that result. A Conversion holds its own project
 * files and service; a test changes those files where it needs to, calls read() and then
 * transfer(), and loads the files again to compare. Because the conversion overwrites its input,
 * anything to be compared with the pricing state has to be captured before transfer().
 * PlatformTrace and the folder flush counters are shared by the whole process, so they are cleared
 * before they are used.
 */
#include "ConversionFixture.h"
#include "FakeContextService.h"
#include "ITKWBidDataProvider.h"
#include "IPRXBidDataProvider.h"
#include "IPRXBidProjectReader.h"
#include "IPRXBidProjectService.h"
#include "IPRXBidService.h"
#include "IPRXFuncDataService.h"
#include "IPRXJobFileInfo.h"
#include "IPRXJobProjectService.h"
#include "IPRXJobService.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXConfigIniUtils.h"
#include "PRXIniFile.h"
#include "PRXException.h"
#include "PRXNameConsts.h"
#include "PRXTransitionThreadManager.h"
#include "PlatformTrace.h"
#include "TKWDeclareUtils.h"
#include "TKWNewTKWService.h"
#include "TKWServiceFacade.h"
#include "TableDump.h"
#include "TestModels.h"
#include "VNOCustomIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QtTest>

#include <memory>

#include <cerrno>

#include <unistd.h>

using namespace tkwtest;

namespace {

// Expected by two refusals: a project with no unit node, and a unit whose job file is gone from
// disk.
const QString c_sUnitMissing = QStringLiteral("项目下有未新建单位工程，不能新建验工计价!");

// One conversion of the sample pricing project: the fixture, the service, a recording plug-in in every
// list, and the product provider read from the project.
struct Conversion
{
    // Declared first and so destroyed last: the service is handed a pointer to this fixture's
    // context.
    PricingFixture fixture;
    std::unique_ptr<TKWNewTKWService> service;
    // The call list and its lock have to stand above the plug-in, whose initializer copies both
    // pointers.
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    RecordingPlugins plugin{QStringLiteral("A"), calls, lock};
    std::unique_ptr<ITKWBidDataProvider> provider;

    // A null context selects the fixture's own one. The context passed in is only borrowed, so it
    // has to outlive the Conversion.
    explicit Conversion(IPRXContextService *context = nullptr, bool withEditors = true)
    {
        // The editors go before read() is called, so the provider is built from a project that no
        // longer has them.
        if (!withEditors)
            fixture.removeEditors();
        service = std::make_unique<TKWNewTKWService>(nullptr, context ? context : &fixture.context(), nullptr);
        plugin.addTo(*service);
    }
    // Kept out of the constructor so that a test can alter the project files first. It returns
    // false when no provider results, and transfer() would then pass null, which the service
    // refuses.
    bool read()
    {
        provider.reset(fixture.readProvider(*service));
        return provider != nullptr;
    }
    // Passes the flag as true, since false is refused outright. Failures arrive as exceptions, not
    // as a result.
    void transfer() { service->transferPRXToTKW(provider.get(), true); }
};

// The model files' flush seam: counts the folder flushes by folder, failing them while asked to.
QMap<QString, int> g_folderFlushes;
// The hook is installed as a plain function address and has no object to hold state, so its switch
// and counters are globals.
bool g_failFolderFlushes = false;
// Follows the contract of fsync: -1 with errno set on failure. File flushes go to the real call
// and are neither counted nor made to fail.
int countingSync(int fd, bool folder)
{
    if (!folder)
        return ::fdatasync(fd);
    // The hook gets only a descriptor, so the folder's name is taken from the link Linux keeps for
    // it under /proc. That link holds the resolved path, which is why a test has to look up its
    // count by canonical path.
    const QString folderPath = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    // Counted before the failure branch, so a flush that is made to fail still counts as one
    // attempt.
    ++g_folderFlushes[folderPath];
    if (g_failFolderFlushes) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// Sets NodeType of the bid file's unit nodes, so that the project has no unit.
void turnUnitsIntoGroups(const QString &bidFile)
{
    KDSModel bid = KDSModel::loadFromFile(bidFile);
    KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    // The table and its records refer to the loaded model, so setValue changes what saveToFile
    // writes back to the same path. Nodes with a NodeType other than 2 keep their value.
    for (int i = 0; i < nodes.recordCount(); ++i) {
        if (nodes.record(i).asInteger(QStringLiteral("NodeType")) == 2)
            nodes.record(i).setValue(QStringLiteral("NodeType"), 1);
    }
    bid.saveToFile(bidFile);
}

QSet<QString> codesOf(const KDSModel &model)
{
    // A set drops order and duplicates: a code used in two units counts once. That lets the bid's
    // merged resources be compared with the union of the units' codes. A model without the
    // resource table gives an empty set.
    QSet<QString> codes;
    const KDSTable resources = model.findTable(dbnBusinessDB, ptnResource);
    for (int i = 0; !resources.isNull() && i < resources.recordCount(); ++i)
        codes.insert(resources.record(i).asString(QStringLiteral("Code")));
    return codes;
}

// Where a converted job's contract baseline differs from the pricing job it was made of: every priced
// quantity, amount and rate in its contract twin, and the declared quantity expressions of norm items
// and measures made from their pricing expressions, row by row (rows keep their ids).
QStringList contractMismatches(const KDSModel &pricing, const KDSModel &converted)
{
    // Each entry names a table, the pricing column read from the original job and the contract
    // column expected to hold the same value in the converted one. A table with several such
    // columns has one entry per column.
    const struct
    {
        const char *table, *source, *target;
    } pairs[] = {{"FBFX:BQItem", "Quantity", "JL_ContractQuantity"},       {"FBFX:BQItem", "Amount", "JL_ContractAmount"},
                 {"FBFX:BQItem", "Rate", "JL_ContractRate"},               {"FBFX:BQItemTitle", "Amount", "JL_ContractAmount"},
                 {"FBFX:NormItem", "AutoPrecQuantity", "JL_ContractQuantity"}, {"FBFX:NormItem", "Rate", "JL_ContractRate"},
                 {"FBFX:LMMDetail", "Quantity", "JL_ContractQuantity"},    {"CSXM:MeasureItem", "Quantity", "JL_ContractQuantity"},
                 {"CSXM:MeasureItem", "Amount", "JL_ContractAmount"},      {"CSXM:NormItem", "Quantity", "JL_ContractQuantity"},
                 {"OtherItem", "Amount", "JL_ContractAmount"},             {"DayWorkItem", "Quantity", "JL_ContractQuantity"},
                 {"DayWorkItem", "Rate", "JL_ContractRate"},
                 {"DayWorkItem", "Amount", "JL_ContractAmount"},           {"Summary", "Amount", "JL_ContractAmount"},
                 {"Resource", "Quantity", "JL_ContractQuantity"},          {"Resource", "MarketAmount", "JL_ContractAmount"}};
    // An empty list means that the baselines agree; otherwise each entry describes one difference
    // for the failure message.
    QStringList mismatches;
    // Counts the comparisons made, so that tables without rows cannot pass as a match.
    int compared = 0;
    for (const auto &pair : pairs) {
        const QString table = QString::fromLatin1(pair.table);
        const KDSTable from = pricing.findTable(dbnBusinessDB, table);
        const KDSTable to = converted.findTable(dbnBusinessDB, table);
        // A table absent from either model is itself a mismatch, reported once per pair. Without
        // the continue, the row loop would run on a null table.
        if (from.isNull() || to.isNull()) {
            mismatches.append(table + QStringLiteral(" missing"));
            continue;
        }
        // Walks the pricing rows and looks up each twin by id, so row order does not matter. Rows
        // that exist only in the converted job are not reported.
        for (int i = 0; i < from.recordCount(); ++i) {
            const KDSRecord row = from.record(i);
            const KDSRecord twin = to.findByID(row.id());
            const QString source = QString::fromLatin1(pair.source);
            const QString target = QString::fromLatin1(pair.target);
            ++compared;
            // Both sides are shifted by 1.0 because qFuzzyCompare works relative to the smaller
            // value and fails near zero: 0 against 1e-13 would differ, while 1.0 against
            // 1.0000000000001 is equal. The null test comes first, so a missing twin is never
            // read.
            if (twin.isNull() || !qFuzzyCompare(1.0 + twin.asFloat(target), 1.0 + row.asFloat(source)))
                mismatches.append(QStringLiteral("%1 %2: %3 %4, %5 %6").arg(table, QString::number(row.id()), source, row.asString(source),
                                                                            target, twin.isNull() ? QStringLiteral("no row") : twin.asString(target)));
        }
    }
    // the declared quantity of a norm item or measure is its quantity expression over the declared macros
    for (const QString *table : {&ptnFBFXNormItem, &ptnCSXMMeasureItem, &ptnCSXMNormItem}) {
        // Looks at expressions, not values: a row can hold the right number and still have lost
        // the formula that produces it.
        const KDSTable rows = converted.findTable(dbnBusinessDB, *table);
        const KDSTable pricingRows = pricing.findTable(dbnBusinessDB, *table);
        const QString quantity = QStringLiteral("QuantityExpr");
        for (int i = 0; !rows.isNull() && !pricingRows.isNull() && i < pricingRows.recordCount(); ++i) {
            const KDSRecord row = rows.findByID(pricingRows.record(i).id());
            const QString expression = pricingRows.record(i).expression(quantity);
            // A quantity entered without an expression has nothing to carry over, so the row is
            // skipped and not counted.
            if (expression.isEmpty())
                continue;
            ++compared;
            // Two things have to hold: the quantity expression came through unchanged, and the
            // declared one equals what getNewDeclareExpr builds from the converted row. A row
            // missing from the converted job fails before either is read.
            if (row.isNull() || row.expression(quantity) != expression
                || row.expression(QStringLiteral("JL_DeclareQuantityExpr")) != TKWDeclareUtils::getNewDeclareExpr(row, quantity))
                mismatches.append(QStringLiteral("%1 %2: declared quantity").arg(*table, QString::number(pricingRows.record(i).id())));
        }
    }
    if (compared == 0)
        mismatches.append(QStringLiteral("nothing compared"));
    return mismatches;
}

// Reads through the provider's own ini object. The default "none" marks a job for which no hash
// was written, and the editor test relies on it.
QString hashOf(ITKWBidDataProvider &provider, int jobID)
{
    return provider.getBidConfigIni()->readString(PRXConfigIniUtils::jobSection(jobID), PRXConfigIniUtils::templateHashKey(),
                                                  QStringLiteral("none"));
}

// A plug-in check that starts a second transfer on the same service while the first one runs.
class ReentrantCheck : public ITKWCheckBidNodePlugin
{
public:
    // Both the service and the provider are borrowed and have to outlive the running transfer.
    ReentrantCheck(TKWNewTKWService &service, ITKWBidDataProvider *provider) : m_service(service), m_provider(provider) {}
    // Leaves the message argument untouched, so this check raises no objection and the outer
    // transfer carries on after the inner attempt.
    void doCheckBidNode(const QString &, KDSRecord, const QString &, QString &) override
    {
        if (m_tried)
            return;
        // Set before the nested call: if that call were let in, it would run the checks again and
        // come back here without end.
        m_tried = true;
        // The refusal is caught here because an exception leaving the check would reach the outer
        // transfer, which is expected to finish.
        try {
            m_service.transferPRXToTKW(m_provider, true);
        } catch (const PRXException &e) {
            refusal = e.getMessage();
        }
    }
    // Stays empty if the nested transfer was not refused.
    QString refusal;

private:
    TKWNewTKWService &m_service;
    ITKWBidDataProvider *m_provider;
    bool m_tried = false;
};

} // namespace

class tst_TKWNewTKWService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. The trace is shared by the process,
    // and tests count its entries, so leftovers from an earlier conversion would spoil the
    // numbers.
    void init() { PlatformTrace::clear(); }

    void refusals_data();
    void refusals();
    void progressSequence();
    void noProgressFormSameFiles();
    void contractCopies_data();
    void contractCopies();
    void contractCopyThatCannotBeMade();
    void savesFlushEachFolderOnce_data();
    void savesFlushEachFolderOnce();
    void dispatchOrder();
    void transferCallsPlugins();
    void bidLevelFileAndHashes();
    void editorsConvertAfterUnits();
    void onlyJobsWithoutEditors();
    void failingUnit();
    void secondTransferReplacesManager();
    void reentrantTransferRefused();
    void clearReportTablesWithoutService();
    void endToEndThroughFacade();
};

// "what" selects the condition that refusals() breaks, and "message" is the exact text expected.
// In the two plug-in rows the same text is also handed to the plug-in, which shows that its
// objection reaches the caller unchanged.
void tst_TKWNewTKWService::refusals_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("flag false") << QStringLiteral("flag") << QStringLiteral("读取文件失败!");
    QTest::newRow("no provider") << QStringLiteral("provider") << QStringLiteral("读取文件失败!");
    QTest::newRow("no unit") << QStringLiteral("units") << c_sUnitMissing;
    QTest::newRow("job file missing") << QStringLiteral("jobfile") << c_sUnitMissing;
    QTest::newRow("norm database not installed") << QStringLiteral("normdb")
                                                 << QStringLiteral("当前所需的定额库没有安装或注册，不能新建验工计价!");
    QTest::newRow("project check") << QStringLiteral("project") << QStringLiteral("项目不能转换");
    QTest::newRow("unit check") << QStringLiteral("unit") << QStringLiteral("单位工程不能转换");
}

void tst_TKWNewTKWService::refusals()
{
    QFETCH(QString, what);
    QFETCH(QString, message);

    // Declared before the Conversion so that it outlives the service using it. It replaces the
    // fixture's context in the norm database row only.
    FakeContextService bare(QStringLiteral("DemoRegion"), QStringLiteral("Standard"));
    Conversion conversion(what == QStringLiteral("normdb") ? &bare : nullptr);
    QVERIFY(conversion.fixture.isValid());
    // The two file changes sit on different sides of read(). The nodes change first, so the
    // provider sees a project without units; the job file goes afterwards, so the provider still
    // lists a job whose file is missing.
    if (what == QStringLiteral("units"))
        turnUnitsIntoGroups(conversion.fixture.bidFile());
    QVERIFY(conversion.read());
    if (what == QStringLiteral("jobfile"))
        QVERIFY(QFile::remove(conversion.fixture.jobFile(3)));
    conversion.plugin.projectMessage = what == QStringLiteral("project") ? message : QString();
    conversion.plugin.unitMessage = what == QStringLiteral("unit") ? message : QString();
    RecordingProgress progress;
    conversion.service->setNewTKWProgressForm(&progress);

    // Taken after the test's own changes, so the comparison below shows only what the refused
    // transfer did. It covers the fixture's whole root, not just the project folder.
    const QMap<QString, QByteArray> before = PricingFixture::snapshot(conversion.fixture.root());
    try {
        conversion.service->transferPRXToTKW(what == QStringLiteral("provider") ? nullptr : conversion.provider.get(),
                                             what != QStringLiteral("flag"));
        QFAIL("the transfer was not refused");
    } catch (const PRXException &e) {
        QCOMPARE(e.getMessage(), message);
        QCOMPARE(e.getCode(), -1);
    }
    QCOMPARE(PricingFixture::snapshot(conversion.fixture.root()), before);
    // nothing beyond the checks ran
    for (const QString &report : qAsConst(progress.reports))
        QVERIFY2(report.endsWith(QStringLiteral("@8")), qPrintable(report));
    // The manager is created only by a transfer that gets past the checks, so a null pointer shows
    // that no conversion work was set up.
    QVERIFY(conversion.service->getThreadManager() == nullptr);
}

void tst_TKWNewTKWService::progressSequence()
{
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    RecordingProgress progress;
    conversion.service->setNewTKWProgressForm(&progress);
    conversion.transfer();
    // six bid nodes checked; three units and two editors converted
    QStringList expected;
    // The checks all report 8 percent, so only the counter moves: (1/6)@8 up to (6/6)@8.
    for (int i = 1; i <= 6; ++i)
        expected.append(QStringLiteral("正在检查项目工程数据(%1/6)@8").arg(i));
    for (int percent : {10, 20, 30})
        expected.append(QStringLiteral("正在生成验工计价@%1").arg(percent));
    // The five files share the 60 points between 30 and 90, 12 each: 30 + 12 = 42 for the first,
    // 30 + 60 = 90 for the fifth. With three files the last one still ends at 90.
    const int unitPercents[] = {42, 54, 66, 78, 90};
    for (int k = 1; k <= 5; ++k)
        expected.append(QStringLiteral("正在处理单位工程(%1/5)@%2").arg(k).arg(unitPercents[k - 1]));
    expected.append(QStringLiteral("正在生成验工计价@95"));
    // Comparing the whole list also fixes the order and rules out repeated or extra reports.
    QCOMPARE(progress.reports, expected);
}

void tst_TKWNewTKWService::noProgressFormSameFiles()
{
    // Two separate projects are needed because a conversion rewrites its files, so one project
    // could not serve both runs.
    Conversion withForm;
    Conversion without;
    QVERIFY(withForm.fixture.isValid() && without.fixture.isValid());
    QVERIFY(withForm.read() && without.read());
    RecordingProgress progress;
    withForm.service->setNewTKWProgressForm(&progress);
    withForm.transfer();
    without.transfer();
    // Only the file names are compared here, through the snapshot keys. Contents are compared by
    // the bill quantities of unit 2, not byte by byte.
    QCOMPARE(PricingFixture::snapshot(without.fixture.projectFolder()).keys(),
             PricingFixture::snapshot(withForm.fixture.projectFolder()).keys());
    QCOMPARE(tkwtest::billQuantities(KDSModel::loadFromFile(without.fixture.jobFile(2))),
             tkwtest::billQuantities(KDSModel::loadFromFile(withForm.fixture.jobFile(2))));
}

// Covers the four combinations of two conditions. Without the link file a contract is a plain copy
// and an existing one is left alone; with it, the contracts go through the preparation step,
// existing ones included.
void tst_TKWNewTKWService::contractCopies_data()
{
    QTest::addColumn<bool>("linkFile");
    QTest::addColumn<bool>("contractExists");
    QTest::newRow("plain copies") << false << false;
    QTest::newRow("plain, existing contract kept") << false << true;
    QTest::newRow("with the link file") << true << false;
    QTest::newRow("with the link file, existing contract prepared again") << true << true;
}

void tst_TKWNewTKWService::contractCopies()
{
    QFETCH(bool, linkFile);
    QFETCH(bool, contractExists);

    Conversion conversion;
    PricingFixture &fixture = conversion.fixture;
    QVERIFY(fixture.isValid());
    if (linkFile) {
        // QFile::copy does not create folders, so the path is made first.
        QVERIFY(QDir().mkpath(fixture.projectFolder() + QStringLiteral("KDSFiles/HQVQtys")));
        QVERIFY(QFile::copy(fixture.jobFile(2), fixture.projectFolder() + QStringLiteral("KDSFiles/HQVQtys/HQVBid.KDS")));
    }
    // an existing contract: the measurement sample's, which differs from the pricing job
    const QString existing = QString::fromUtf8(TKW_DATA_ROOT "/samples/measurement/KDSFiles/HT3.KDS");
    // QFile::copy never overwrites, so this also confirms that the fixture starts without a
    // contract file for unit 3.
    if (contractExists)
        QVERIFY(QFile::copy(existing, fixture.contractFile(3)));
    // Taken once the link file and the existing contract are in place and before the transfer, so
    // it holds the bytes that plain copies have to match.
    const QMap<QString, QByteArray> pricing = PricingFixture::snapshot(fixture.projectFolder());
    QVERIFY(conversion.read());
    conversion.transfer();

    const QMap<QString, QByteArray> after = PricingFixture::snapshot(fixture.projectFolder());
    const QByteArray expected2 = pricing.value(QStringLiteral("KDSFiles/Job2.KDS"));
    // Unit 3 is the one that may already have a contract, which then has to survive as it was;
    // otherwise its pricing job is the source.
    const QByteArray expected3 = contractExists ? pricing.value(QStringLiteral("KDSFiles/HT3.KDS"))
                                                : pricing.value(QStringLiteral("KDSFiles/Job3.KDS"));
    // the second phase of the conversion prepares each converted file too: the bid, its three units, its two editors
    const int convertedFiles = 1 + 3 + 2;
    // Removes the six calls of the second phase from the total, leaving those made for contract
    // files: 9 - 6 = 3 with the link file, 6 - 6 = 0 without.
    const int prepared = PlatformTrace::entries(QStringLiteral("TKWHTModelEditUtils::preDealContractData")).size() - convertedFiles;
    if (!linkFile) {
        // byte copies of the pricing jobs, made before the jobs were converted in place
        QCOMPARE(after.value(QStringLiteral("KDSFiles/HT2.KDS")), expected2);
        QCOMPARE(after.value(QStringLiteral("KDSFiles/HT3.KDS")), expected3);
        QCOMPARE(prepared, 0);
    } else {
        // prepared and saved: the same data, the takeoff data cleared, in the order of the jobs
        QCOMPARE(prepared, 3);
        QCOMPARE(PlatformTrace::entries(QStringLiteral("TKWHTModelEditUtils::beforeContracData")).size(), convertedFiles + 3);
        // The fixture's own jobs have been converted by now, so the reference quantities come from
        // the untouched samples.
        const QString pricingJobs = QString::fromUtf8(TKW_DATA_ROOT "/samples/pricing/KDSFiles/");
        QCOMPARE(tkwtest::billQuantities(KDSModel::loadFromFile(fixture.contractFile(2))),
                 tkwtest::billQuantities(KDSModel::loadFromFile(pricingJobs + QStringLiteral("Job2.KDS"))));
        // An existing contract keeps its own quantities even though it is prepared again; it is
        // not replaced by the pricing job.
        QCOMPARE(tkwtest::billQuantities(KDSModel::loadFromFile(fixture.contractFile(3))),
                 tkwtest::billQuantities(KDSModel::loadFromFile(contractExists ? existing : pricingJobs + QStringLiteral("Job3.KDS"))));
    }
    // Shows that the job itself was converted, so the contract copy was not equal merely because
    // nothing happened.
    QVERIFY(after.value(QStringLiteral("KDSFiles/Job2.KDS")) != expected2);
}

// A folder occupying the file's path makes the copy fail. Contracts are made before the units are
// converted, so the failure has to leave the pricing job as it was, and the message has to name
// the file.
void tst_TKWNewTKWService::contractCopyThatCannotBeMade()
{
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    // a folder where the contract file of the second unit should go
    QVERIFY(QDir().mkpath(conversion.fixture.contractFile(3)));
    const QByteArray job3 = PricingFixture::snapshot(conversion.fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job3.KDS"));
    try {
        conversion.transfer();
        QFAIL("a missing contract file was reported as success");
    } catch (const PRXException &e) {
        QVERIFY2(e.getMessage().contains(QStringLiteral("HT3.KDS")), qPrintable(e.getMessage()));
    }
    // the units were not converted
    QCOMPARE(PricingFixture::snapshot(conversion.fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job3.KDS")), job3);
}

void tst_TKWNewTKWService::savesFlushEachFolderOnce_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("flushes succeed") << false;
    QTest::newRow("the folder flush fails") << true;
}

// The transfer's saves leave their folder flushes to its end, each folder once; a flush that fails there
// fails the transfer, with the converted files in place.
void tst_TKWNewTKWService::savesFlushEachFolderOnce()
{
    QFETCH(bool, fails);
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    const QByteArray job2 = PricingFixture::snapshot(conversion.fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job2.KDS"));
    // The canonical path is needed to match the keys taken from /proc; a temporary folder reached
    // through a symbolic link would otherwise never be found and count as 0.
    const QString units = QFileInfo(conversion.fixture.jobFile(2)).canonicalPath();
    g_folderFlushes.clear();
    g_failFolderFlushes = fails;
    // The hook applies to the whole process, so the previous one is kept and put back before the
    // first check below. A failed QCOMPARE returns at once and would leave the counting hook in
    // place for later tests.
    const KDSModelFile::SyncCall previous = KDSModelFile::setSyncCall(&countingSync);
    QString message;
    try {
        conversion.transfer();
    } catch (const VNOException &e) {
        message = e.getMessage();
    }
    KDSModelFile::setSyncCall(previous);
    g_failFolderFlushes = false;
    // Three jobs are saved in this folder, yet it is flushed once. The failing row expects 1 as
    // well, since the attempt is counted before it fails.
    QCOMPARE(g_folderFlushes.value(units), 1);
    if (fails)
        QVERIFY2(message.contains(QStringLiteral("could not be flushed")), qPrintable(message));
    else
        QVERIFY2(message.isEmpty(), qPrintable(message));
    // Holds in both rows: the flush comes after the new file is in place, so its failure is
    // reported but the conversion is not undone.
    QVERIFY(PricingFixture::snapshot(conversion.fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job2.KDS")) != job2);
}

// Calls the dispatch methods directly, without a transfer, to fix which of them reach every
// plug-in in order of registration and which stop at the first.
void tst_TKWNewTKWService::dispatchOrder()
{
    FakeContextService context;
    TKWNewTKWService service(nullptr, &context, nullptr);
    // empty lists: no value, no event
    QVERIFY(!service.queryFirstPluginValue(QStringLiteral("NotResetCostIndex"), QString()).isValid());
    service.doFirstPluginEvent(QStringLiteral("x"));

    // Both plug-ins write to one list, so the order of calls between A and B can be seen.
    auto calls = std::make_shared<QStringList>();
    auto lock = std::make_shared<std::mutex>();
    RecordingPlugins a(QStringLiteral("A"), calls, lock);
    RecordingPlugins b(QStringLiteral("B"), calls, lock);
    a.addTo(service);
    b.addTo(service);
    // Both have an answer ready, so getting "from A" with no recorded call to B shows that the
    // query ended at the first plug-in.
    a.value = QStringLiteral("from A");
    b.value = QStringLiteral("from B");
    // Only B asks for the collection. The result is true only if the query goes on past A and
    // keeps B's answer.
    b.collect = true;

    const KDSModel model = KDSModel::create();
    service.doAfterCopyBidData(model, nullptr);
    service.doAfterTransferBid(model, nullptr);
    service.doAfterCopyJobData(model, model);
    service.doAfterDealJobData(model);
    service.doNewTKWPluginEvent(model, QStringLiteral("e"));
    service.doAfterTransferJob(model, model);
    service.doBeforeCopyJobData(model);
    QCOMPARE(service.queryFirstPluginValue(QStringLiteral("NotResetCostIndex"), QString()).toString(), QStringLiteral("from A"));
    QString message;
    // The null record is what the recorder writes as "-" in the expected list.
    service.doCheckBidNode(QStringLiteral("t"), KDSRecord(), QString(), message);
    bool collect = false;
    service.doQueryCollectCorrelations(collect);
    QVERIFY(collect);
    service.doFirstPluginEvent(QStringLiteral("f"));

    const QStringList expected{
        QStringLiteral("A.afterCopyBidData"), QStringLiteral("B.afterCopyBidData"),
        QStringLiteral("A.afterTransferBid"), QStringLiteral("B.afterTransferBid"),
        QStringLiteral("A.afterCopyJobData"), QStringLiteral("B.afterCopyJobData"),
        QStringLiteral("A.afterDealJobData"), QStringLiteral("B.afterDealJobData"),
        QStringLiteral("A.newTKWEvent(e)"), QStringLiteral("B.newTKWEvent(e)"),
        QStringLiteral("A.afterTransferJob"), QStringLiteral("B.afterTransferJob"),
        QStringLiteral("A.beforeCopyJobData"), QStringLiteral("B.beforeCopyJobData"),
        QStringLiteral("A.queryValue(NotResetCostIndex)"),
        QStringLiteral("A.checkBidNode(t,-)"), QStringLiteral("B.checkBidNode(t,-)"),
        QStringLiteral("A.queryCollectCorrelations"), QStringLiteral("B.queryCollectCorrelations"),
        QStringLiteral("A.firstEvent(f)")};
    QCOMPARE(*calls, expected);
}

void tst_TKWNewTKWService::transferCallsPlugins()
{
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    conversion.transfer();
    // the project check, one check per unit with its norm database, then the bid-level correlation query
    const QStringList expected{QStringLiteral("A.checkBidNode(DemoBid,-)"), QStringLiteral("A.checkBidNode(示例定额库,2)"),
                               QStringLiteral("A.checkBidNode(示例定额库,3)"), QStringLiteral("A.checkBidNode(示例定额库,4)"),
                               QStringLiteral("A.queryCollectCorrelations")};
    // Only the first five entries are compared. Calls recorded later, while the units are
    // converted, are left out of this check.
    QCOMPARE(conversion.calls->mid(0, expected.size()), expected);
}

void tst_TKWNewTKWService::bidLevelFileAndHashes()
{
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    conversion.transfer();

    // Loaded from disk, so the checks cover what was saved and not what the service held in
    // memory.
    const KDSModel bid = KDSModel::loadFromFile(conversion.fixture.bidFile());
    // the measurement bid template, holding the pricing bid's nodes and the units' resources
    QCOMPARE(rowCount(bid, QStringLiteral("JL_Option")), 1);
    // the pricing bid's nodes and the five change-type nodes
    QCOMPARE(rowCount(bid, ptnBidNode), 6 + 5);
    // Read from the converted units, because the bid's resources are merged from them.
    const QSet<QString> units = codesOf(KDSModel::loadFromFile(conversion.fixture.jobFile(2)))
                                + codesOf(KDSModel::loadFromFile(conversion.fixture.jobFile(3)))
                                + codesOf(KDSModel::loadFromFile(conversion.fixture.jobFile(4)));
    QCOMPARE(codesOf(bid), units);
    // The service lets go of its bid model when the transfer ends; the first job id and the bid
    // path stay available.
    QVERIFY(conversion.service->getBidModel().isNull());
    QCOMPARE(conversion.service->getFirstJobID(), 2);
    QCOMPARE(conversion.service->getBidFilePath(), conversion.provider->getBidFile());
    QCOMPARE(conversion.provider->getBidTemplateHash(), QStringLiteral("1D6F3A9C5E2B4F80A7C9E1B3D5F7A2C4"));
    QCOMPARE(hashOf(*conversion.provider, 2), QStringLiteral("5E0C1F8A2B7D4C39A6E1F0B3D2C8A741"));
    QCOMPARE(hashOf(*conversion.provider, 4), QStringLiteral("5E0C1F8A2B7D4C39A6E1F0B3D2C8A741"));
    // the hashes are on disk once the transfer's ini lock is released
    const std::shared_ptr<PRXIniFile> ini = PRXConfigIniUtils::open(conversion.provider->getKDSFilesPath() + CConfigIniName);
    // Opened by path instead of going through the provider, to check the saved file and not the
    // provider's own ini object.
    QCOMPARE(ini->readString(PRXConfigIniUtils::jobSection(3), PRXConfigIniUtils::templateHashKey(), QString()),
             QStringLiteral("5E0C1F8A2B7D4C39A6E1F0B3D2C8A741"));
}

void tst_TKWNewTKWService::editorsConvertAfterUnits()
{
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    const QString billEditor = conversion.provider->getBidEditorFile();
    QCOMPARE(conversion.provider->getBuildingEditorCount(), 1);
    const QString buildingEditor = conversion.provider->getBuildingEditorFileInfos(0)->getPRXFile();
    QMap<QString, int> pricingBills;
    // Counted before the transfer because the editors are converted in place too and the original
    // counts would be lost.
    for (const QString &file : {billEditor, buildingEditor})
        pricingBills.insert(file, rowCount(KDSModel::loadFromFile(file), ptnFBFXBQItem));
    RecordingProgress progress;
    conversion.service->setNewTKWProgressForm(&progress);
    conversion.transfer();
    QVERIFY(progress.reports.contains(QStringLiteral("正在处理单位工程(5/5)@90")));
    for (const QString &file : {billEditor, buildingEditor}) {
        const KDSModel converted = KDSModel::loadFromFile(file);
        // The editor files end up with no period rows, while their bill rows are all kept.
        QCOMPARE(rowCount(converted, QStringLiteral("JL_Period")), 0);
        QCOMPARE(rowCount(converted, ptnFBFXBQItem), pricingBills.value(file));
    }
    // One call although two editor files are converted.
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXBaseEditorSummaryService::syncBidNodeToSummary")).size(), 1);
    // only the units received template hashes
    QCOMPARE(hashOf(*conversion.provider, 20), QStringLiteral("none"));
    QCOMPARE(hashOf(*conversion.provider, 21), QStringLiteral("none"));
}

void tst_TKWNewTKWService::onlyJobsWithoutEditors()
{
    // The null context falls back to the fixture's own; only the editors are left out.
    Conversion conversion(nullptr, false);
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    RecordingProgress progress;
    conversion.service->setNewTKWProgressForm(&progress);
    conversion.transfer();
    // one conversion per job, nothing else
    QVERIFY(progress.reports.contains(QStringLiteral("正在处理单位工程(3/3)@90")));
    QVERIFY(PlatformTrace::entries(QStringLiteral("PRXBaseEditorSummaryService::syncBidNodeToSummary")).isEmpty());
}

void tst_TKWNewTKWService::failingUnit()
{
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    {
        // Broken after read(), so the provider is intact and the error appears only when the unit
        // is converted. The inner scope closes the file, which writes out the buffered text before
        // the snapshot is taken.
        QFile broken(conversion.fixture.jobFile(3));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("{ not a model");
    }
    const QByteArray job3 = PricingFixture::snapshot(conversion.fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job3.KDS"));
    RecordingProgress progress;
    conversion.service->setNewTKWProgressForm(&progress);
    // The error is thrown only after the remaining files have been dealt with, which the checks
    // below depend on.
    QVERIFY_EXCEPTION_THROWN(conversion.transfer(), KDSException);

    // the other unit converted and merged, the bid saved, the failed file as it was
    QCOMPARE(rowCount(KDSModel::loadFromFile(conversion.fixture.jobFile(2)), QStringLiteral("JL_Option")), 1);
    QCOMPARE(rowCount(KDSModel::loadFromFile(conversion.fixture.jobFile(4)), QStringLiteral("JL_Option")), 1);
    // The bid holds the codes of units 2 and 4 only; the failed unit adds nothing.
    QCOMPARE(codesOf(KDSModel::loadFromFile(conversion.fixture.bidFile())),
             codesOf(KDSModel::loadFromFile(conversion.fixture.jobFile(2))) + codesOf(KDSModel::loadFromFile(conversion.fixture.jobFile(4))));
    QCOMPARE(PricingFixture::snapshot(conversion.fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job3.KDS")), job3);
    // A failed file still counts as processed, so the counter reaches 5/5. The closing report at
    // 95 is not sent.
    QVERIFY(progress.reports.contains(QStringLiteral("正在处理单位工程(5/5)@90")));
    QVERIFY(!progress.reports.contains(QStringLiteral("正在生成验工计价@95")));
    QVERIFY(conversion.service->getBidModel().isNull());
}

void tst_TKWNewTKWService::secondTransferReplacesManager()
{
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    conversion.transfer();
    // A QPointer turns null when its object is deleted, which a raw pointer could not show. The
    // manager outlives its transfer and is replaced by the next one.
    QPointer<PRXTransitionThreadManager> first = conversion.service->getThreadManager();
    QVERIFY(first);
    conversion.transfer();
    QVERIFY(!first);
    QVERIFY(conversion.service->getThreadManager());
}

void tst_TKWNewTKWService::reentrantTransferRefused()
{
    Conversion conversion;
    QVERIFY(conversion.fixture.isValid());
    QVERIFY(conversion.read());
    ReentrantCheck check(*conversion.service, conversion.provider.get());
    // Put ahead of the recording plug-in, so the nested attempt is made at the very first check of
    // the outer transfer.
    conversion.service->getCheckBidNodePluginContainer()->insert(conversion.service->getCheckBidNodePluginContainer()->begin(), &check);
    conversion.transfer();
    QCOMPARE(check.refusal, QStringLiteral("a conversion of this project is already running"));
    // The refused inner call did not disturb the outer one, which converted its units.
    QCOMPARE(rowCount(KDSModel::loadFromFile(conversion.fixture.jobFile(3)), QStringLiteral("JL_Option")), 1);
}

void tst_TKWNewTKWService::clearReportTablesWithoutService()
{
    FakeContextService context;
    TKWNewTKWService service(nullptr, &context, nullptr);
    // With no bid service there is nothing to clear, and the call has to return without throwing.
    // Reaching the end is the whole test.
    service.clearReportTables(nullptr);
}

void tst_TKWNewTKWService::endToEndThroughFacade()
{
    PricingFixture fixture;
    QVERIFY(fixture.isValid());
    // Everything taken from the pricing project is loaded now, since these files are overwritten
    // by the transfer below.
    const KDSModel pricingBid = KDSModel::loadFromFile(fixture.bidFile());
    const QStringList pricingQuantities2 = tkwtest::billQuantities(KDSModel::loadFromFile(fixture.jobFile(2)));
    const QSet<QString> pricingCodes = codesOf(KDSModel::loadFromFile(fixture.jobFile(2))) + codesOf(KDSModel::loadFromFile(fixture.jobFile(3)))
                                       + codesOf(KDSModel::loadFromFile(fixture.jobFile(4)));
    QMap<int, KDSModel> pricingJobs;
    for (int id : {2, 3, 4})
        pricingJobs.insert(id, KDSModel::loadFromFile(fixture.jobFile(id)));

    TKWServiceFacade facade(&fixture.context(), nullptr);
    {
        // The scope destroys the converting service and its providers before the project is opened
        // again from disk.
        std::unique_ptr<ITKWNewTKWService> service(facade.createNewTKWService(nullptr));
        std::unique_ptr<IPRXBidProjectReader> pricingReader(facade.createPRXBidProjectReader());
        IPRXBidDataProvider *pricing = nullptr;
        bool isUpdated = false;
        QVERIFY(pricingReader->read(fixture.bidFile(), pricing, QString(), isUpdated, false, false, false, true, false));
        // The reader returns a raw pointer that the caller has to delete. This owner is declared
        // before the provider built on it, so it is destroyed after that provider.
        std::unique_ptr<IPRXBidDataProvider> ownedPricing(pricing);
        std::unique_ptr<ITKWBidDataProvider> provider(service->createTKWBidDataProvider(pricing));
        QVERIFY(provider);
        RecordingProgress progress;
        service->setNewTKWProgressForm(&progress);
        service->transferPRXToTKW(provider.get(), true);
        QCOMPARE(progress.reports.last(), QStringLiteral("正在生成验工计价@95"));
    }

    // the converted project opens with the measurement reader and services
    std::unique_ptr<IPRXBidProjectReader> reader(facade.createBidProjectReader());
    IPRXBidDataProvider *provider = nullptr;
    bool isUpdated = false;
    QVERIFY(reader->read(fixture.bidFile(), provider, QString(), isUpdated, false, false, false, true, false));
    std::unique_ptr<IPRXBidDataProvider> owned(provider);
    QCOMPARE(provider->getJobCount(), 3);
    std::unique_ptr<IPRXBidService> bidService(facade.createBidService());
    // release() hands the provider over to the bid service; keeping it in "owned" as well would
    // delete it twice.
    QVERIFY(bidService->open(owned.release(), fixture.bidFile(), QString(), false, reader->getBidModel(), true));
    IPRXBidProjectService *project = bidService->getBidProjectService();
    QVERIFY(project);
    const KDSModel bid = project->getProjModel();
    const KDSTable nodes = bid.findTable(dbnBusinessDB, ptnBidNode);
    const KDSTable pricingNodes = pricingBid.findTable(dbnBusinessDB, ptnBidNode);
    // the pricing bid's nodes, then the five change-type nodes of a measurement project
    QCOMPARE(nodes.recordCount(), pricingNodes.recordCount() + 5);
    // Compares by position, so the pricing nodes have to come first and in their old order, with
    // the added nodes behind them.
    for (int i = 0; i < pricingNodes.recordCount(); ++i) {
        QCOMPARE(nodes.record(i).id(), pricingNodes.record(i).id());
        QCOMPARE(nodes.record(i).asString(QStringLiteral("NodeName")), pricingNodes.record(i).asString(QStringLiteral("NodeName")));
    }
    QCOMPARE(codesOf(bid), pricingCodes);
    for (int id : {2, 3, 4}) {
        // Opened through the measurement services, so each unit is checked in the form a user of
        // the converted project gets, not as a bare file.
        IPRXJobService *job = project->openJob(nodes.findByID(id));
        QVERIFY2(job, qPrintable(QStringLiteral("unit %1 does not open").arg(id)));
        const KDSModel model = job->getJobProjectService()->getProjModel();
        QCOMPARE(rowCount(model, QStringLiteral("JL_Option")), 1);
        if (id == 2)
            QCOMPARE(tkwtest::billQuantities(model), pricingQuantities2);
        // the contract baseline and its declared twins are what the pricing project held
        const QStringList mismatches = contractMismatches(pricingJobs.value(id), model);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
    }
    // the report clean-up of the opened bid's function data
    IPRXFuncDataService *funcData = project->getFuncDataService();
    QVERIFY(funcData);
    // A small model in memory replaces the bid's function data, so the clean-up can be checked
    // without report files.
    KDSModel reports = KDSModel::create();
    KDSDatabase db = reports.addDatabase(QStringLiteral("BusinessDB"));
    KDSTable report = addTable(db, ptnReport, QStringLiteral("ID:i Name:s"));
    KDSTable folder = addTable(db, ptnReportFolder, QStringLiteral("ID:i Name:s"));
    KDSTable funcNodes = addTable(db, ptnBidNode, QStringLiteral("BidNodeID:i ReportIDs:s ReportFolderIDs:s"));
    // One row in each table, so a count of 0 afterwards means that rows were really removed.
    report.append(report.newRecord());
    folder.append(folder.newRecord());
    KDSRecord node = funcNodes.newRecord();
    node.setValue(QStringLiteral("ReportIDs"), QStringLiteral("1"));
    node.setValue(QStringLiteral("ReportFolderIDs"), QStringLiteral("1"));
    funcNodes.append(node);
    // The table variables keep referring to this model, so the checks below see what the clean-up
    // does to it.
    funcData->setFuncDataModel(reports);
    TKWNewTKWService cleaner(&facade, &fixture.context(), nullptr);
    cleaner.clearReportTables(bidService.get());
    QCOMPARE(report.recordCount(), 0);
    QCOMPARE(folder.recordCount(), 0);
    // The node row itself stays, and its report references become null instead of pointing at
    // deleted reports.
    QVERIFY(funcNodes.record(0).isNull(QStringLiteral("ReportIDs")));
    QVERIFY(funcNodes.record(0).isNull(QStringLiteral("ReportFolderIDs")));
}

// Needs no display, as it creates a QCoreApplication and not a GUI one. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_TKWNewTKWService)
#include "tst_tkwnewtkwservice.moc"
