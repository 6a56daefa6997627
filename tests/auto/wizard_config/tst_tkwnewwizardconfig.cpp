/*
 * Tests how the wizard configuration finds job and bid templates, their hashes and editors for a
 * classification, a series and a BQDBID. Most tests build a small model in memory, save it below a
 * temporary install root and let the wizard load it through the context service, so that file
 * reading and record lookup are exercised together. Data tables name a lookup by text and a helper
 * turns that text into a call. A recording provider stands in for the bid file where a hash is to
 * be stored. The last tests read the shipped demo configuration and create providers through the
 * wizard service.
 */
#include "FakeContextService.h"
#include "FakePluginList.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "PRXBaseBidDataProvider.h"
#include "PRXInstallPathUtils.h"
#include "TKWBidDataProvider.h"
#include "TKWNewBidWizardService.h"
#include "TKWNewWizardConfig.h"
#include "TestInstall.h"
#include "TestModels.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tkwtest;

namespace {

// Relative to the region folder, whose path already ends in a slash, so the two are simply joined.
const QString c_sConfigFile = QStringLiteral("Config/TemplateConfig.KDS");

// A template configuration: job classifications (with or without BQDBID), their job records and bid
// records. A template row of a classification comes before its hash row, as the lookups of a
// template take the first row of the series and type.
KDSModel configModel(bool withBQDBID)
{
    // The gaps in the rows below are deliberate: the fallback tests depend on which template or
    // hash a classification lacks, so adding a row can change their expected answers.
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(QStringLiteral("BusinessDB"));
    KDSTable classes = addTable(db, QStringLiteral("JobClassification"),
                                withBQDBID ? QStringLiteral("ID:i SeriesID:s BQDBID:i") : QStringLiteral("ID:i SeriesID:s"));
    struct Class { int id; const char *series; int bqdbid; };
    // BQDBID -1: null
    const Class classRows[] = {{1, "S01", 3}, {2, "S01", -1}, {3, "S02", 3}, {4, "O'Neil", -1}, {5, "S3", 3}};
    for (const Class &c : classRows) {
        KDSRecord row = classes.newRecord();
        // The ids are set by hand because the job rows refer to them through JobClassificationID.
        row.setID(c.id);
        row.setValue(QStringLiteral("SeriesID"), QString::fromUtf8(c.series));
        // For -1 the field is left unset and stays null. Without the BQDBID column nothing is
        // written at all, as the table then has no such field.
        if (withBQDBID && c.bqdbid >= 0)
            row.setValue(QStringLiteral("BQDBID"), c.bqdbid);
        classes.append(row);
    }
    KDSTable jobs = addTable(db, QStringLiteral("JobConfig"),
                             QStringLiteral("ID:i JobClassificationID:i>JobClassification JL_HTType:i Name:s Value:s"));
    struct Job { int classID; int htType; const char *name; const char *value; };
    // JL_HTType 0 is the inside job, 1 the contract job and 2 the outside job. The values spell
    // out type, series and BQDBID, so a wrong answer shows which row was taken: T2-S01-any is the
    // outside template of the S01 classification with null BQDBID.
    const Job jobRows[] = {
        {1, 0, "JobTemplate", "T0-S01-3"}, {1, 0, "JobTemplateHash", "H0-S01-3"},
        {1, 1, "JobTemplate", "T1-S01-3"}, {1, 1, "JobTemplateHash", "H1-S01-3"},
        {1, 2, "JobTemplate", "T2-S01-3"}, {1, 2, "JobTemplateHash", "H2-S01-3"},
        {2, 0, "JobTemplate", "T0-S01-any"}, {2, 0, "JobTemplateHash", "H0-S01-any"},
        {2, 2, "JobTemplate", "T2-S01-any"},
        {3, 0, "JobTemplate", "T0-S02-3"}, {3, 0, "JobTemplateHash", "H0-S02-3"},
        {4, 0, "JobTemplate", "T0-ONeil"},
        {5, 0, "JobTemplate", "T0-S3"}, {5, 0, "JobTemplateHash", "H0-S3"}};
    for (const Job &j : jobRows) {
        KDSRecord row = jobs.newRecord();
        row.setValue(QStringLiteral("JobClassificationID"), j.classID);
        row.setValue(QStringLiteral("JL_HTType"), j.htType);
        row.setValue(QStringLiteral("Name"), QString::fromUtf8(j.name));
        row.setValue(QStringLiteral("Value"), QString::fromUtf8(j.value));
        jobs.append(row);
    }
    KDSTable bids = addTable(db, QStringLiteral("BidConfig"), QStringLiteral("ID:i BidClassificationID:s Name:s SeriesID:s Value:s"));
    struct Bid { const char *name; const char *series; const char *value; };
    const Bid bidRows[] = {{"BidTemplate", nullptr, "B-C1"}, {"BidHash", nullptr, "BH-C1"}, {"BidEditor", "S01", "E-S01"},
                           {"BidEditor", nullptr, "E-any"}, {"BuildingEditor", nullptr, "BE-any"}};
    for (const Bid &b : bidRows) {
        KDSRecord row = bids.newRecord();
        row.setValue(QStringLiteral("BidClassificationID"), QStringLiteral("C1"));
        row.setValue(QStringLiteral("Name"), QString::fromUtf8(b.name));
        // A row without a series keeps SeriesID null and serves as the answer for a series that
        // has no row of its own.
        if (b.series)
            row.setValue(QStringLiteral("SeriesID"), QString::fromUtf8(b.series));
        row.setValue(QStringLiteral("Value"), QString::fromUtf8(b.value));
        bids.append(row);
    }
    return model;
}

// An install root in a temporary folder whose region holds the configuration (or none).
struct Region
{
    // The configuration has to be on disk before initData, which loads it. With the default null
    // model no file is written, but initData still runs, which is the case of a region without
    // configuration.
    explicit Region(const KDSModel &config = KDSModel())
        : install(dir.path(), QStringLiteral("R"), QStringLiteral("E"))
        , context(QStringLiteral("R"), QStringLiteral("E"))
    {
        if (!config.isNull()) {
            QDir().mkpath(install.regionPath() + QStringLiteral("Config"));
            config.saveToFile(install.regionPath() + c_sConfigFile);
        }
        wizard.initData(&context);
    }

    // The order of the members matters: install takes its path from dir, and wizard is given the
    // address of context. Destruction runs backwards, so the wizard goes first and the folder is
    // removed last.
    QTemporaryDir dir;
    TestInstall install;
    FakeContextService context;
    TKWNewWizardConfig wizard;
};

// A provider whose job classifications and stored hashes the test sees without files.
class RecordingProvider : public PRXBaseBidDataProvider
{
public:
    // An index outside the list gives an empty series rather than a failure.
    QString getNodeClassificationID(int jobIndex) override { return series.value(jobIndex); }
    // Stores an empty hash as well, so a test can tell an overwritten entry from one left alone.
    void setNodeTemplateHash(int jobIndex, const QString &hash) override { hashes[jobIndex] = hash; }
    QString getClassificationID() override { return QStringLiteral("C1"); }
    void setBidTemplateHash(const QString &hash) override { bidHash = hash; }

    QStringList series;
    QMap<int, QString> hashes;
    // Starts with a value no configuration row holds, so the bid test fails if nothing is stored.
    QString bidHash = QStringLiteral("old");
};

using Lookup = std::function<QString(TKWNewWizardConfig &, const QString &, int)>;

// Turns the text of a data row into a call, so that one test body covers six lookups with the same
// arguments. An unknown name gives an empty function, and calling that throws
// std::bad_function_call.
Lookup lookup(const QString &name)
{
    if (name == QLatin1String("template"))
        return [](TKWNewWizardConfig &w, const QString &s, int b) { return w.getConfigJobBySeries(s, b); };
    if (name == QLatin1String("hash"))
        return [](TKWNewWizardConfig &w, const QString &s, int b) { return w.getConfigJobHash(s, b); };
    if (name == QLatin1String("HT template"))
        return [](TKWNewWizardConfig &w, const QString &s, int b) { return w.getConfigHTJob(s, b); };
    if (name == QLatin1String("HT hash"))
        return [](TKWNewWizardConfig &w, const QString &s, int b) { return w.getConfigHTJobHash(s, b); };
    if (name == QLatin1String("HTW template"))
        return [](TKWNewWizardConfig &w, const QString &s, int b) { return w.getConfigHTWJob(s, b); };
    if (name == QLatin1String("HTW hash"))
        return [](TKWNewWizardConfig &w, const QString &s, int b) { return w.getConfigHTWJobHash(s, b); };
    return {};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row.
class tst_TKWNewWizardConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookups_data();
    void lookups();
    void initJobHashValueStoresTheInsideHash();
    void configJobForwardsToTheSeriesOfTheJob();
    void regionPath();
    void bidLookups_data();
    void bidLookups();
    void regionWithoutConfiguration();
    void unreadableConfigurationThrows();
    void shippedConfigurationNamesTheTemplates();
    void wizardServiceMakesProductProviders();
};

// Each row holds the kind of configuration, the lookup, its two arguments and the answer. The two
// groups differ in their rules: with a BQDBID column the outside hash falls back to the inside
// hash, without it there is no such fallback.
void tst_TKWNewWizardConfig::lookups_data()
{
    QTest::addColumn<bool>("withBQDBID");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("series");
    QTest::addColumn<int>("bqdbid");
    QTest::addColumn<QString>("expected");

    // records carrying BQDBID: the exact bill standard first, then the null one
    QTest::newRow("template: exact BQDBID wins") << true << "template" << "S01" << 3 << "T0-S01-3";
    // No S01 classification has BQDBID 7, so the one with null answers: classification 2, whose
    // inside template is T0-S01-any.
    QTest::newRow("template: null BQDBID otherwise") << true << "template" << "S01" << 7 << "T0-S01-any";
    QTest::newRow("hash: exact BQDBID") << true << "hash" << "S01" << 3 << "H0-S01-3";
    QTest::newRow("hash: null BQDBID") << true << "hash" << "S01" << 7 << "H0-S01-any";
    QTest::newRow("contract job") << true << "HT template" << "S01" << 3 << "T1-S01-3";
    // Classification 2 has no record of type 1. Unlike the outside job, a contract job does not
    // fall back to the inside template.
    QTest::newRow("contract job: none, no fallback") << true << "HT template" << "S01" << 7 << "";
    QTest::newRow("contract job hash") << true << "HT hash" << "S01" << 3 << "H1-S01-3";
    QTest::newRow("outside template: null BQDBID") << true << "HTW template" << "S01" << 7 << "T2-S01-any";
    // S02 has only records of type 0, so the search for type 2 fails and the inside template is
    // returned.
    QTest::newRow("outside template falls back to inside") << true << "HTW template" << "S02" << 3 << "T0-S02-3";
    QTest::newRow("outside hash") << true << "HTW hash" << "S01" << 3 << "H2-S01-3";
    // Template and hash fall back separately: for the same arguments the outside template is found
    // as T2-S01-any, while its missing hash is replaced by the inside hash H0-S01-any.
    QTest::newRow("outside hash falls back to inside hash") << true << "HTW hash" << "S01" << 7 << "H0-S01-any";
    QTest::newRow("outside hash falls back, other series") << true << "HTW hash" << "S02" << 3 << "H0-S02-3";
    QTest::newRow("unknown series: template") << true << "template" << "S99" << 3 << "";
    QTest::newRow("unknown series: outside template") << true << "HTW template" << "S99" << 3 << "";
    QTest::newRow("unknown series: outside hash") << true << "HTW hash" << "S99" << 3 << "";
    QTest::newRow("a quote is part of the series id") << true << "template" << "O'Neil" << 3 << "T0-ONeil";
    // The whole text must be compared as one series id, which no row has. If the quote ended the
    // literal, the condition on JL_HTType would match records of other series and a template would
    // come back.
    QTest::newRow("a quote cannot widen the condition") << true << "template" << "x' or JL_HTType = 0 or '" << 3 << "";
    QTest::newRow("a quote cannot widen the hash condition") << true << "HTW hash" << "x') or (JL_HTType = 2) or ('" << 3 << "";
    // Guards against filling a condition by chained arg() calls: the %2 inside the series could
    // then be replaced by the BQDBID 3, giving S3, which exists and would answer T0-S3.
    QTest::newRow("a place marker stays in the series id") << true << "template" << "S%2" << 3 << "";

    // records without BQDBID: the series alone; BQDBID never matters
    QTest::newRow("plain: template") << false << "template" << "S01" << 3 << "T0-S01-3";
    // Both S01 classifications match when the series alone counts, and the first one wins, so 7
    // gives the same T0-S01-3 as 3 does.
    QTest::newRow("plain: any BQDBID gives the same") << false << "template" << "S01" << 7 << "T0-S01-3";
    QTest::newRow("plain: hash") << false << "hash" << "S02" << 99 << "H0-S02-3";
    QTest::newRow("plain: outside template falls back") << false << "HTW template" << "S02" << 3 << "T0-S02-3";
    // The outside template of S02 falls back to the inside one in the row above, but its hash does
    // not.
    QTest::newRow("plain: outside hash has no fallback") << false << "HTW hash" << "S02" << 3 << "";
    QTest::newRow("plain: outside hash of its own") << false << "HTW hash" << "S01" << 3 << "H2-S01-3";
    QTest::newRow("plain: contract job") << false << "HT template" << "S01" << 0 << "T1-S01-3";
    QTest::newRow("plain: a quote is part of the series id") << false << "template" << "O'Neil" << 0 << "T0-ONeil";
    QTest::newRow("plain: a quote cannot widen the condition") << false << "template" << "x' or JL_HTType = 0 or '" << 0 << "";
}

void tst_TKWNewWizardConfig::lookups()
{
    QFETCH(bool, withBQDBID);
    QFETCH(QString, lookup);
    QFETCH(QString, series);
    QFETCH(int, bqdbid);
    QFETCH(QString, expected);

    Region region(configModel(withBQDBID));
    // Confirms that the wizard detected the column, since that decides which set of lookup rules
    // applies.
    QCOMPARE(region.wizard.isExistBQDBID(), withBQDBID);
    // The leading :: reaches the helper function, because QFETCH has declared a local string of
    // the same name.
    QCOMPARE(::lookup(lookup)(region.wizard, series, bqdbid), expected);
}

// The job index leads to a series through the provider, and the hash found for that series is
// stored under the same index. Index 0 is S01 and gets H0-S01-3 for BQDBID 3.
void tst_TKWNewWizardConfig::initJobHashValueStoresTheInsideHash()
{
    Region region(configModel(true));
    RecordingProvider provider;
    provider.series = QStringList{QStringLiteral("S01"), QStringLiteral("S99")};
    provider.hashes = {{0, QStringLiteral("old")}, {1, QStringLiteral("old")}};

    region.wizard.initJobHashValue(&provider, 0, 3);
    region.wizard.initJobHashValue(&provider, 1, 3);
    QCOMPARE(provider.hashes.value(0), QStringLiteral("H0-S01-3"));
    QCOMPARE(provider.hashes.value(1), QString()); // a series without hash overwrites the old one

    region.wizard.initJobHashValue(nullptr, 0, 3); // nowhere to store: nothing happens
}

// The series are listed in such an order that a mixed-up index shows: index 1 is S01 and falls
// back to the null BQDBID for 7, whereas S02 has no classification that would match 7.
void tst_TKWNewWizardConfig::configJobForwardsToTheSeriesOfTheJob()
{
    Region region(configModel(true));
    RecordingProvider provider;
    provider.series = QStringList{QStringLiteral("S02"), QStringLiteral("S01")};
    QCOMPARE(region.wizard.getConfigJob(&provider, 1, 7), QStringLiteral("T0-S01-any"));
    QCOMPARE(region.wizard.getConfigJob(&provider, 0, 3), QStringLiteral("T0-S02-3"));
}

void tst_TKWNewWizardConfig::regionPath()
{
    Region region;
    QCOMPARE(region.wizard.getRegionPath(&region.context), region.install.regionPath());
    // The closing slash is part of the contract, as file names are appended to this path without a
    // separator.
    QVERIFY(region.install.regionPath().endsWith(QStringLiteral("/Region/R/E/")));
}

void tst_TKWNewWizardConfig::bidLookups_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("classification");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bid template") << "bid" << "C1" << "" << "B-C1";
    QTest::newRow("bid template, unknown classification") << "bid" << "C2" << "" << "";
    QTest::newRow("bid hash") << "bid hash" << "C1" << "" << "BH-C1";
    // C1 has an editor for S01 and one without a series. The specific one must win here, and the
    // next row, asking for S02, gets the general one.
    QTest::newRow("bid editor of the series") << "bid editor" << "C1" << "S01" << "E-S01";
    QTest::newRow("bid editor of every series") << "bid editor" << "C1" << "S02" << "E-any";
    QTest::newRow("building editor") << "building editor" << "C1" << "S01" << "BE-any";
    // As with the series, the quotes belong to the value. Taken as syntax, they would make the
    // condition true for any record.
    QTest::newRow("a quote is part of the classification") << "bid" << "C1') or ('1' = '1" << "" << "";
}

void tst_TKWNewWizardConfig::bidLookups()
{
    QFETCH(QString, lookup);
    QFETCH(QString, classification);
    QFETCH(QString, series);
    QFETCH(QString, expected);

    Region region(configModel(true));
    TKWNewWizardConfig &w = region.wizard;
    // A name that matches none of the first three asks for the building editor, so a misspelt row
    // would end up there.
    const QString answer = lookup == QLatin1String("bid")        ? w.getConfigBid(classification)
                           : lookup == QLatin1String("bid hash") ? w.getConfigBidHsah(classification)
                           : lookup == QLatin1String("bid editor") ? w.getConfigBidEditor(classification, series)
                                                                   : w.getConfigBuildingEditor(classification, series);
    QCOMPARE(answer, expected);

    RecordingProvider provider;
    // Independent of the row: the provider always reports classification C1, so the stored hash is
    // BH-C1 even when the row asks for C2.
    w.initBidHashValue(&provider);
    QCOMPARE(provider.bidHash, QStringLiteral("BH-C1"));
}

// A missing file is no error: the model stays null and lookups answer with null strings or a null
// record. A file that exists but cannot be read is treated differently, as the next test shows.
void tst_TKWNewWizardConfig::regionWithoutConfiguration()
{
    Region region;
    QVERIFY(region.wizard.getConfigModel().isNull());
    QVERIFY(!region.wizard.isExistBQDBID());
    QCOMPARE(region.wizard.getConfigJobBySeries(QStringLiteral("S01"), 3), QString());
    QCOMPARE(region.wizard.getConfigHTWJob(QStringLiteral("S01"), 3), QString());
    QVERIFY(region.wizard.findHTJobConfigRecord(QStringLiteral("S01"), 3).isNull());
    QCOMPARE(region.wizard.getConfigBid(QStringLiteral("C1")), QString());
}

void tst_TKWNewWizardConfig::unreadableConfigurationThrows()
{
    // Starts without a configuration so that the load inside Region succeeds. The bad file is
    // written afterwards and read by a second wizard, where the exception can be caught.
    Region region;
    QDir().mkpath(region.install.regionPath() + QStringLiteral("Config"));
    QFile file(region.install.regionPath() + c_sConfigFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a model");
    // Closing flushes the text to disk before the wizard opens the file.
    file.close();
    TKWNewWizardConfig wizard;
    QVERIFY_EXCEPTION_THROWN(wizard.initData(&region.context), KDSException);
}

// The configuration shipped for the demo region names the bid template and the job templates of the
// three contract types that the region's template folder holds.
void tst_TKWNewWizardConfig::shippedConfigurationNamesTheTemplates()
{
    PRXInstallPathUtils::setInstallRoot(QStringLiteral(TKW_TEST_DATA_DIR "/../../data"));
    FakeContextService context(QStringLiteral("DemoRegion"), QStringLiteral("Standard"));
    TKWNewWizardConfig wizard;
    wizard.initData(&context);
    // The root is global state, so it is reset before the first check, as a failed check leaves
    // the function at once. The lookups below therefore work from the model already loaded.
    PRXInstallPathUtils::setInstallRoot(QString());

    QVERIFY(wizard.isExistBQDBID());
    const QString series = QStringLiteral("DemoSeries");
    for (int bqdbid : {1, 2}) {
        QCOMPARE(wizard.getConfigJobBySeries(series, bqdbid), QStringLiteral("KDSFiles/Templates/TKWJob.KDS"));
        QCOMPARE(wizard.getConfigHTJob(series, bqdbid), QStringLiteral("KDSFiles/Templates/TKWHTJob.KDS"));
        QCOMPARE(wizard.getConfigHTWJob(series, bqdbid), QStringLiteral("KDSFiles/Templates/TKWHTWJob.KDS"));
        const QStringList hashes{wizard.getConfigJobHash(series, bqdbid), wizard.getConfigHTJobHash(series, bqdbid),
                                 wizard.getConfigHTWJobHash(series, bqdbid)};
        // Template names are paths with slashes, so a hash lookup that picked up the template
        // record would be noticed here.
        for (const QString &hash : hashes)
            QVERIFY2(!hash.isEmpty() && !hash.contains(QLatin1Char('/')), qPrintable(hash));
        // Three different hashes also show that the outside job has its own one and did not fall
        // back to the inside hash.
        QCOMPARE(QSet<QString>(hashes.begin(), hashes.end()).size(), 3);
    }
    QCOMPARE(wizard.getConfigBid(QStringLiteral("DemoBid")), QStringLiteral("KDSFiles/Templates/TKWBid.KDS"));
    QVERIFY(!wizard.getConfigBidHsah(QStringLiteral("DemoBid")).isEmpty());
    // and the region folder holds every template it names
    const QString region = QStringLiteral(TKW_TEST_DATA_DIR "/../../data/Region/DemoRegion/Standard/");
    // Checking BQDBID 1 is enough, since the loop above found the same template names for 2.
    for (const QString &name : {wizard.getConfigBid(QStringLiteral("DemoBid")), wizard.getConfigJobBySeries(series, 1),
                                wizard.getConfigHTJob(series, 1), wizard.getConfigHTWJob(series, 1)})
        QVERIFY2(QFile::exists(region + name), qPrintable(name));
}

void tst_TKWNewWizardConfig::wizardServiceMakesProductProviders()
{
    FakePluginList plugins;
    TKWNewBidWizardService service(plugins.list());
    QCOMPARE(service.getNewBidWizardKind(), 2);
    QVERIFY(!service.getVNOProjectService());

    // The caller owns what the service returns. Two calls must give two separate objects, each
    // keeping its own password.
    std::unique_ptr<IPRXBidDataProvider> first(service.createBidDataProviderWithPassword(QString()));
    std::unique_ptr<IPRXBidDataProvider> second(service.createBidDataProviderWithPassword(QStringLiteral("pw")));
    QVERIFY(dynamic_cast<TKWBidDataProvider *>(first.get()));
    QVERIFY(first != second);
    QCOMPARE(first->getPassWord(), QString());
    QCOMPARE(second->getPassWord(), QStringLiteral("pw"));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_TKWNewWizardConfig)
#include "tst_tkwnewwizardconfig.moc"
