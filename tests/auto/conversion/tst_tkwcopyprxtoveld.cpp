/*
 * Checks the conversion of pricing files into measurement files, first on small models built in
 * memory, then on a temporary copy of the sample project. A unit passes through three steps:
 * execute() builds the result without touching the file, mainThreadExecute() merges its resources
 * into the bid and stores the template hash, and afterExecute() writes the unit's file. The bid
 * level differs in that execute() already saves it. Tests of units therefore call execute() first
 * and look at files or the bid model between the steps. Trace entries and the correlation hook
 * outlive a single test, so init() and cleanup() reset them.
 */
#include "ConversionFixture.h"
#include "ITKWBidDataProvider.h"
#include "IPRXJobFileInfo.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "PRXConfigIniUtils.h"
#include "PRXException.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"
#include "TKWConversionBidHooks_p.h"
#include "TKWCopyBidEditorPRXToVELD.h"
#include "TKWCopyPRXToVELD.h"
#include "TKWHTWCopyPRXToVELD.h"
#include "TKWNewTKWService.h"
#include "TKWNewWizardConfig.h"
#include "TKWSyncJobResToBid.h"
#include "TestModels.h"
#include "VNOCustomIniFile.h"

#include <QFile>
#include <QtTest>

#include <memory>

using namespace tkwtest;

namespace {

// A source and a template for the table-copy rules, each with a property table, a plain table, a
// table only one of them has, the five report tables and a database only the template has.
struct FramePair
{
    KDSModel source = KDSModel::create();
    KDSModel templateModel = KDSModel::create();

    FramePair()
    {
        // BusinessDB has to be the first database of both models, because other tests reach it as
        // database(0); its name must also match dbnBusinessDB, which the lookups use.
        KDSDatabase from = source.addDatabase(QStringLiteral("BusinessDB"));
        KDSDatabase to = templateModel.addDatabase(QStringLiteral("BusinessDB"));
        KDSDatabase onlyTemplate = templateModel.addDatabase(QStringLiteral("TemplateOnlyDB"));
        fill(addTable(onlyTemplate, QStringLiteral("Kept"), QStringLiteral("ID:i Name:s")), {QStringLiteral("own")});

        // The last argument, 1, makes Option a property table, whose single record is updated in
        // place; tables added without it are plain and have their rows replaced.
        KDSTable fromOption = addTable(from, QStringLiteral("Option"), QStringLiteral("ID:i Name:s"), 1);
        fill(fromOption, {QStringLiteral("pricing")});
        KDSTable toOption = addTable(to, QStringLiteral("Option"), QStringLiteral("ID:i Name:s Extra:s"), 1);
        fill(toOption, {QStringLiteral("template")});
        toOption.record(0).setValue(QStringLiteral("Extra"), QStringLiteral("kept"));

        // The row counts differ on purpose: two rows here against one in the template, so a result
        // of 2 means the table was copied and 1 means it was skipped.
        fill(addTable(from, QStringLiteral("FBFX:BQItem"), QStringLiteral("ID:i Name:s")),
             {QStringLiteral("bill 1"), QStringLiteral("bill 2")});
        fill(addTable(to, QStringLiteral("FBFX:BQItem"), QStringLiteral("ID:i Name:s JL_ContractQuantity:f")),
             {QStringLiteral("template row")});
        fill(addTable(to, QStringLiteral("JL_Period"), QStringLiteral("ID:i Name:s")), {QStringLiteral("template period")});
        fill(addTable(from, QStringLiteral("PricingOnly"), QStringLiteral("ID:i Name:s")), {QStringLiteral("dropped")});
        // Only the source gets a report row. An empty table afterwards thus shows that the row was
        // not carried over, while the table itself must still exist in the template.
        for (const QString *report : {&ptnReport, &ptnReportFolder, &ptnBuildingReport, &ptnBuildingReportFolder, &ptnCustomReport}) {
            fill(addTable(from, *report, QStringLiteral("ID:i Name:s")), {QStringLiteral("pricing report")});
            addTable(to, *report, QStringLiteral("ID:i Name:s"));
        }
    }

    // The table is passed by value but refers to the model's own data, so the appended rows show
    // up in the model. An empty name list adds nothing.
    static void fill(KDSTable table, const QStringList &names)
    {
        for (const QString &name : names) {
            KDSRecord row = table.newRecord();
            row.setValue(QStringLiteral("Name"), name);
            table.append(row);
        }
    }
};

// A missing table and an empty one both give an empty list here; use rowCount() where the
// difference matters, as it returns -1 for the missing one.
QStringList namesOf(const KDSModel &model, const QString &database, const QString &table)
{
    QStringList names;
    const KDSTable found = model.findTable(database, table);
    for (int i = 0; !found.isNull() && i < found.recordCount(); ++i)
        names.append(found.record(i).asString(QStringLiteral("Name")));
    return names;
}

// Restores the real merge of job resources into the bid when a test replaced it.
struct MergeRestorer
{
    // The merge function is set for the whole process, so without this a replaced one would stay
    // in force for the tests that follow. As a destructor it also runs when a failed check returns
    // early.
    ~MergeRestorer() { tkwconversion::setJobResourcesToBid(&TKWSyncJobResToBid::syncAllJobResToBid); }
};

// The sample pricing project read by a conversion owner: where the tests of a real project start.
struct ReadProject
{
    // The order of these members matters: the owner is given the fixture's context and the
    // provider is read through the owner. They are built in this order and destroyed in reverse.
    PricingFixture fixture;
    TKWNewTKWService owner{nullptr, &fixture.context(), nullptr};
    // A fixture that failed to copy its files gives a null provider instead of a read on missing
    // files; isValid() then reports false.
    std::unique_ptr<ITKWBidDataProvider> provider{fixture.isValid() ? fixture.readProvider(owner) : nullptr};

    bool isValid() const { return fixture.isValid() && provider; }

    /// Converts the bid in place, as the first conversion of a project does.
    void convertBid()
    {
        // The true selects the bid level, so execute() alone is enough to leave the converted bid
        // on disk.
        TKWCopyPRXToVELD bidLevel(&owner, fixture.regionPath(), owner.getNewWizardConfig(), provider.get(), true, 0,
                                  QString());
        bidLevel.execute();
    }

    /// The conversion of the unit at the index, as the owner makes it for the unit's worker.
    std::unique_ptr<TKWCopyPRXToVELD> unitCopy(int index)
    {
        // The index counts units from 0 and is not the node ID: index 0 is the unit of node 2 with
        // file Job2.KDS, index 1 that of node 3.
        return std::make_unique<TKWCopyPRXToVELD>(&owner, fixture.regionPath(), owner.getNewWizardConfig(),
                                                  provider.get(), false, index, QString());
    }
};

} // namespace

class tst_TKWCopyPRXToVELD : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt calls init() before each data row too, so the counts of trace entries below cover one run
    // only.
    void init() { PlatformTrace::clear(); }
    // Runs after a failed test as well, so a hook set by one test cannot change which tables the
    // next one copies.
    void cleanup() { PlatformHooks::instance().collectCorrelations = nullptr; }

    void tableCopyRules();
    void correlationTablesSkipped_data();
    void correlationTablesSkipped();
    void failedCopyLeavesLoadStateOff();
    void templateChoice_data();
    void templateChoice();
    void bidClassificationFallsBack_data();
    void bidClassificationFallsBack();
    void bidLevelSavesInExecuteUnitsInAfter();
    void mainThreadPartSumsIntoBidAndStoresHash();
    void ownerWithoutBidModelLoadsAndSavesBid();
    void failedMergeIsLoggedAndUnitStillSaved();
    void editorsSkipHashAndMissingTables();
    void unloadableSourceWritesNothing();
    void contractOutsideConversion();
    void changedTemplateIsReadAgain();
};

void tst_TKWCopyPRXToVELD::tableCopyRules()
{
    FramePair pair;
    // Taken before the copy, because transitionModel() changes the template in place and the
    // original record could not be looked up afterwards.
    const int templateOptionID = pair.templateModel.findTable(dbnBusinessDB, QStringLiteral("Option")).record(0).id();
    // With no owner, provider or files, the object works purely on the two models handed to
    // transitionModel().
    TKWCopyPRXToVELD copy(nullptr, QString(), nullptr, nullptr, false, QString(), QString(), 5, 2, QString());
    copy.transitionModel(pair.source, pair.templateModel);

    const KDSModel &result = pair.templateModel;
    // the property table keeps the template's record, with the source's values
    const KDSRecord option = result.findTable(dbnBusinessDB, QStringLiteral("Option")).record(0);
    // The unchanged ID together with a count of 1 shows that the record was updated, and neither
    // replaced by the source's record nor joined by it.
    QCOMPARE(option.id(), templateOptionID);
    QCOMPARE(option.asString(QStringLiteral("Name")), QStringLiteral("pricing"));
    QCOMPARE(rowCount(result, QStringLiteral("Option")), 1);
    // a plain table holds the source's rows only
    QCOMPARE(namesOf(result, dbnBusinessDB, QStringLiteral("FBFX:BQItem")), QStringList({QStringLiteral("bill 1"), QStringLiteral("bill 2")}));
    // what the source lacks keeps what the template holds; what the template lacks is not added
    QCOMPARE(namesOf(result, dbnBusinessDB, QStringLiteral("JL_Period")), QStringList{QStringLiteral("template period")});
    QCOMPARE(namesOf(result, QStringLiteral("TemplateOnlyDB"), QStringLiteral("Kept")), QStringList{QStringLiteral("own")});
    QVERIFY(result.findTable(dbnBusinessDB, QStringLiteral("PricingOnly")).isNull());
    // the report tables end empty
    for (const QString *report : {&ptnReport, &ptnReportFolder, &ptnBuildingReport, &ptnBuildingReportFolder, &ptnCustomReport})
        QCOMPARE(rowCount(result, *report), 0);
    QCOMPARE(result.mode(), 2);
    QVERIFY(!result.loadModelState());
    // once by the frame, once by the second phase
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXImportHQVUtils::clearProjHQVData")).size(), 2);
}

void tst_TKWCopyPRXToVELD::correlationTablesSkipped_data()
{
    // The table is skipped only if both conditions hold, so each of the other two rows switches
    // off one of them and expects the copy.
    QTest::addColumn<bool>("bidLevel");
    QTest::addColumn<bool>("pluginCollects");
    QTest::addColumn<bool>("copied");
    QTest::newRow("bid level, plug-in asks") << true << true << false;
    QTest::newRow("bid level, plug-in silent") << true << false << true;
    QTest::newRow("job, plug-in asks") << false << true << true;
}

void tst_TKWCopyPRXToVELD::correlationTablesSkipped()
{
    QFETCH(bool, bidLevel);
    QFETCH(bool, pluginCollects);
    QFETCH(bool, copied);

    FramePair pair;
    KDSDatabase to = pair.templateModel.database(0);
    addTable(to, ptnResource, QStringLiteral("ID:i Name:s"));
    // The copy object is built the same way for every row. What makes a model a bid here is its
    // BidNode table, so the job row simply goes without one.
    if (bidLevel) {
        addTable(to, ptnBidNode, QStringLiteral("BidNodeID:i Name:s NodeType:i"));
        // a bid has its root node: the second phase adds the change-type nodes under it
        KDSTable nodes = addTable(pair.source.database(0), ptnBidNode, QStringLiteral("BidNodeID:i Name:s NodeType:i"));
        FramePair::fill(nodes, {QStringLiteral("project")});
        nodes.record(0).setValue(pfnNodeType, 0);
    }
    // Names FBFX:BQItem as a correlation table whatever schema it is asked about, which lets the
    // plug-in's answer alone decide whether a bid copies it.
    PlatformHooks::instance().collectCorrelations = [](const KDSTableSchema &) {
        return QStringList{QStringLiteral("FBFX:BQItem")};
    };
    FakeContextService context;
    TKWNewTKWService owner(nullptr, &context, nullptr);
    auto calls = std::make_shared<QStringList>();
    // The owner has to exist before the plug-in can join its lists, and the copy below is given
    // that owner so that it can reach the plug-in.
    RecordingPlugins plugin(QStringLiteral("P"), calls, std::make_shared<std::mutex>());
    plugin.collect = pluginCollects;
    plugin.addTo(owner);

    TKWCopyPRXToVELD copy(&owner, QString(), nullptr, nullptr, false, QString(), QString(), 5, 2, QString());
    copy.transitionModel(pair.source, pair.templateModel);
    // 2 are the source's bills; 1 is the template's own row, which stays because a skipped table
    // is left as it was and not emptied.
    QCOMPARE(namesOf(pair.templateModel, dbnBusinessDB, QStringLiteral("FBFX:BQItem")).size(), copied ? 2 : 1);
    // For a job the plug-in must not even be asked. The third row proves this, since its plug-in
    // would have answered yes.
    QCOMPARE(calls->contains(QStringLiteral("P.queryCollectCorrelations")), bidLevel);
}

void tst_TKWCopyPRXToVELD::failedCopyLeavesLoadStateOff()
{
    // A property table whose source record the template's record cannot take.
    FramePair pair;
    // The column has the same name in both models but is a number here and text in the source, so
    // copying the value has to convert it or fail.
    KDSTable bad = addTable(pair.templateModel.database(0), QStringLiteral("Bad"), QStringLiteral("ID:i Value:f"), 1);
    FramePair::fill(bad, {});
    // The blank record gives the property copy something to write into, which is where the
    // mismatch is met.
    bad.append(bad.newRecord());
    KDSTable badSource = addTable(pair.source.database(0), QStringLiteral("Bad"), QStringLiteral("ID:i Value:s"), 1);
    KDSRecord row = badSource.newRecord();
    row.setValue(QStringLiteral("Value"), QStringLiteral("not a number"));
    badSource.append(row);

    TKWCopyPRXToVELD copy(nullptr, QString(), nullptr, nullptr, false, QString(), QString(), 5, 2, QString());
    bool threw = false;
    try {
        copy.transitionModel(pair.source, pair.templateModel);
    } catch (const VNOException &) {
        threw = true;
    }
    if (!threw)
        QSKIP("the engine converts the text instead of refusing it; no failure to observe here");
    // The load state has to be switched off on the way out of an exception too, not just at the
    // normal end of the copy.
    QVERIFY(!pair.templateModel.loadModelState());
}

void tst_TKWCopyPRXToVELD::templateChoice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("contractOutside");
    // The paths are appended straight to regionPath(), which has to end in a separator for that.
    QTest::addColumn<QString>("relative");
    QTest::newRow("job") << 2 << false << QStringLiteral("KDSFiles/Templates/TKWJob.KDS");
    QTest::newRow("job outside the contract") << 2 << true << QStringLiteral("KDSFiles/Templates/TKWHTWJob.KDS");
    QTest::newRow("bill editor") << 3 << false << QStringLiteral("KDSFiles/Templates/TKWBidEditor.KDS");
    QTest::newRow("building editor") << 4 << false << QStringLiteral("KDSFiles/Templates/TKWBuildingEditor.KDS");
}

void tst_TKWCopyPRXToVELD::templateChoice()
{
    QFETCH(int, kind);
    QFETCH(bool, contractOutside);
    QFETCH(QString, relative);

    PricingFixture fixture;
    QVERIFY(fixture.isValid());
    TKWNewTKWService owner(nullptr, &fixture.context(), nullptr);
    // the job's series comes from the source's options (a file-form object has no node classification)
    const KDSModel source = KDSModel::loadFromFile(fixture.jobFile(2));
    // Both classes are used through the base pointer, so the same call has to find the template
    // for a job inside the contract and for one outside it.
    std::unique_ptr<TKWCopyPRXToVELD> copy;
    if (contractOutside)
        copy = std::make_unique<TKWHTWCopyPRXToVELD>(&owner, fixture.regionPath(), owner.getNewWizardConfig(), nullptr,
                                                      false, QString(), QString(), -1, kind, QStringLiteral("DemoBid"));
    else
        copy = std::make_unique<TKWCopyPRXToVELD>(&owner, fixture.regionPath(), owner.getNewWizardConfig(), nullptr,
                                                   false, QString(), QString(), 2, kind, QStringLiteral("DemoBid"));
    QCOMPARE(copy->getTemplateFile(source), fixture.regionPath() + relative);
}

void tst_TKWCopyPRXToVELD::bidClassificationFallsBack_data()
{
    // The sources are tried in the order given value, provider, source model. The first row keeps
    // the provider although it knows another ID, which shows that the given value wins.
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("providerKnows");
    QTest::addColumn<QString>("expected");
    // the source's BidOption says "DemoBid" in every row
    QTest::newRow("given") << QStringLiteral("Given") << true << QStringLiteral("Given");
    QTest::newRow("provider") << QString() << true << QStringLiteral("DemoBid");
    QTest::newRow("source BidOption") << QString() << false << QStringLiteral("DemoBid");
}

void tst_TKWCopyPRXToVELD::bidClassificationFallsBack()
{
    QFETCH(QString, given);
    QFETCH(bool, providerKnows);
    QFETCH(QString, expected);

    ReadProject p;
    QVERIFY(p.isValid());
    TKWCopyPRXToVELD copy(&p.owner, p.fixture.regionPath(), p.owner.getNewWizardConfig(), providerKnows ? p.provider.get() : nullptr,
                          true, 0, given);
    if (!providerKnows) {
        // without a provider the object knows no file; the source is handed in
        QVERIFY(copy.getSourceFile().isEmpty());
    }
    const KDSModel source = KDSModel::loadFromFile(p.fixture.bidFile());
    // This call has to come before getClassificationID(): the source model is passed only here, so
    // without a provider the ID cannot be known earlier.
    const QString path = copy.getTemplateFile(source);
    QCOMPARE(copy.getClassificationID(), expected);
    if (expected == QStringLiteral("DemoBid"))
        QCOMPARE(path, p.fixture.regionPath() + QStringLiteral("KDSFiles/Templates/TKWBid.KDS"));
}

void tst_TKWCopyPRXToVELD::bidLevelSavesInExecuteUnitsInAfter()
{
    ReadProject p;
    QVERIFY(p.isValid());

    TKWCopyPRXToVELD bidLevel(&p.owner, p.fixture.regionPath(), p.owner.getNewWizardConfig(), p.provider.get(), true, 0, QString());
    QCOMPARE(bidLevel.getSourceFile(), p.provider->getBidFile());
    QCOMPARE(bidLevel.getSecondFile(), p.provider->getFuncDataFile());
    QCOMPARE(bidLevel.getJobID(), 0);
    // The size is kept in 32 bits, so the expected value is narrowed in the same way.
    QCOMPARE(bidLevel.getFileSize(), quint32(QFileInfo(p.fixture.bidFile()).size()));
    bidLevel.execute();
    // converted in place at once: the measurement tables are in the bid file
    QCOMPARE(rowCount(KDSModel::loadFromFile(p.fixture.bidFile()), QStringLiteral("JL_Option")), 1);
    // the pricing bid's six nodes and the five change-type nodes of a measurement project
    QCOMPARE(rowCount(KDSModel::loadFromFile(p.fixture.bidFile()), ptnBidNode), 6 + 5);

    // Taken after the bid was converted, so that any difference seen later comes from the unit
    // alone.
    const QByteArray before = PricingFixture::snapshot(p.fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job3.KDS"));
    const std::unique_ptr<TKWCopyPRXToVELD> unit = p.unitCopy(1);
    QCOMPARE(unit->getJobID(), 3);
    // Source and target are the same file. Writing too early would overwrite the pricing data,
    // which is why the file must still match after execute().
    QCOMPARE(unit->getTargetFile(), unit->getSourceFile());
    unit->execute();
    QCOMPARE(PricingFixture::snapshot(p.fixture.projectFolder()).value(QStringLiteral("KDSFiles/Job3.KDS")), before);
    unit->afterExecute();
    const KDSModel converted = KDSModel::loadFromFile(p.fixture.jobFile(3));
    QCOMPARE(rowCount(converted, QStringLiteral("JL_Option")), 1);
    // Compares with the sample in the data folder, because the fixture's own copy of Job3.KDS has
    // just been replaced by the converted one.
    QCOMPARE(rowCount(converted, QStringLiteral("FBFX:BQItem")), rowCount(KDSModel::loadFromFile(QString::fromUtf8(TKW_DATA_ROOT "/samples/pricing/KDSFiles/Job3.KDS")), QStringLiteral("FBFX:BQItem")));
}

void tst_TKWCopyPRXToVELD::mainThreadPartSumsIntoBidAndStoresHash()
{
    ReadProject p;
    QVERIFY(p.isValid());
    p.convertBid();
    p.owner.setBidModel(KDSModel::loadFromFile(p.fixture.bidFile()));
    // 0 and not -1: the converted bid has the Resource table but no rows, so whatever is found
    // there later came from the unit.
    QCOMPARE(rowCount(p.owner.getBidModel(), ptnResource), 0);

    const std::unique_ptr<TKWCopyPRXToVELD> unit = p.unitCopy(0);
    unit->execute();
    unit->mainThreadExecute();
    // the unit's resources are in the bid's summary, and its template hash in the configuration
    QCOMPARE(rowCount(p.owner.getBidModel(), ptnResource), rowCount(KDSModel::loadFromFile(p.fixture.jobFile(2)), ptnResource));
    // Without this check the comparison above would also pass if both tables were empty or both
    // were missing.
    QVERIFY(rowCount(p.owner.getBidModel(), ptnResource) > 0);
    // The hash is stored under the unit's node ID, 2, and not under its index, 0.
    QCOMPARE(p.provider->getBidConfigIni()->readString(PRXConfigIniUtils::jobSection(2), PRXConfigIniUtils::templateHashKey(), QString()),
             QStringLiteral("5E0C1F8A2B7D4C39A6E1F0B3D2C8A741"));

    // the job's links to the pricing bid's resources are nulled, also without a bid to merge into
    KDSModel job = KDSModel::loadFromFile(p.fixture.regionPath() + QStringLiteral("KDSFiles/Templates/TKWJob.KDS"));
    // The table refers to the job model's data, so the change made by initJobDataToBid(job) can be
    // read through it afterwards.
    KDSTable resources = job.findTable(dbnBusinessDB, ptnResource);
    KDSRecord linked = resources.newRecord();
    linked.setValue(QStringLiteral("BidResID"), 7);
    resources.append(linked);
    TKWCopyPRXToVELD alone(nullptr, QString(), nullptr, nullptr, false, QString(), QString(), 2, 2, QString());
    alone.initJobDataToBid(job);
    // Looks at the last row because the new record was appended after any rows the template
    // already had.
    QVERIFY(resources.record(resources.recordCount() - 1).isNull(QStringLiteral("BidResID")));
}

void tst_TKWCopyPRXToVELD::ownerWithoutBidModelLoadsAndSavesBid()
{
    ReadProject p;
    QVERIFY(p.isValid());
    p.convertBid();
    // Gives the owner only the path of the bid. The merge then has to load the bid, change it and
    // save it by itself.
    p.owner.setBidFilePath(p.fixture.bidFile());

    const std::unique_ptr<TKWCopyPRXToVELD> unit = p.unitCopy(0);
    unit->execute();
    unit->mainThreadExecute();
    // The bid loaded for the merge is not left with the owner, so the file is the one place where
    // the result can be seen.
    QVERIFY(p.owner.getBidModel().isNull());
    QVERIFY(rowCount(KDSModel::loadFromFile(p.fixture.bidFile()), ptnResource) > 0);
}

void tst_TKWCopyPRXToVELD::failedMergeIsLoggedAndUnitStillSaved()
{
    // Declared first so that it is destroyed last, after the project and the unit that may use the
    // replaced merge.
    MergeRestorer restore;
    // The bid arrives as a const reference, yet its tables can be changed through it, so the
    // failing merge leaves a real change to take back.
    tkwconversion::setJobResourcesToBid([](const KDSModel &bid, const KDSModel &, int) {
        // a change the cancel must take back, then the failure
        KDSTable options = bid.findTable(dbnBusinessDB, ptnBidOption);
        options.record(0).setValue(QStringLiteral("BidClassificationID"), QStringLiteral("changed"));
        throw KDSException(QStringLiteral("the merge failed"));
    });
    ReadProject p;
    QVERIFY(p.isValid());
    p.convertBid();
    p.owner.setBidModel(KDSModel::loadFromFile(p.fixture.bidFile()));

    const std::unique_ptr<TKWCopyPRXToVELD> unit = p.unitCopy(0);
    unit->execute();
    // The exception has to be caught inside this call; if it escaped, the test would fail here.
    unit->mainThreadExecute();
    // DemoBid instead of changed shows that the edit made before the throw was undone.
    QCOMPARE(p.owner.getBidModel().findTable(dbnBusinessDB, ptnBidOption).record(0).asString(QStringLiteral("BidClassificationID")),
             QStringLiteral("DemoBid"));
    // A failed merge must not cost the unit its converted data, which execute() built and this
    // step still has to save.
    unit->afterExecute();
    QCOMPARE(rowCount(KDSModel::loadFromFile(p.fixture.jobFile(2)), QStringLiteral("JL_Option")), 1);
}

void tst_TKWCopyPRXToVELD::editorsSkipHashAndMissingTables()
{
    ReadProject p;
    QVERIFY(p.isValid());
    p.owner.setBidModel(KDSModel::loadFromFile(p.fixture.bidFile()));
    const QString editorFile = p.provider->getBidEditorFile();
    QVERIFY(!editorFile.isEmpty());
    // Counted before the conversion because the editor is converted in place; the same number is
    // expected at the end.
    const int pricingBills = rowCount(KDSModel::loadFromFile(editorFile), ptnFBFXBQItem);
    QVERIFY(pricingBills > 0);

    TKWCopyBidEditorPRXToVELD editor(&p.owner, p.fixture.regionPath(), p.owner.getNewWizardConfig(), p.provider.get(), false,
                                     editorFile, editorFile, 20, 3, QStringLiteral("DemoBid"));
    // An editor is not one of the indexed units, and -1 stands for having no index.
    QCOMPARE(editor.getJobIndex(), -1);
    editor.execute();
    QCOMPARE(PlatformTrace::entries(QStringLiteral("PRXBaseEditorSummaryService::syncBidNodeToSummary")).size(), 1);
    // no Resource table, no job index: nothing to merge, no hash to store, nothing thrown
    editor.mainThreadExecute();
    // The default none comes back when the key is absent. The units are checked along with the
    // editor's node, so a hash filed under a wrong section would be noticed.
    for (int id : {2, 3, 4, 20})
        QCOMPARE(p.provider->getBidConfigIni()->readString(PRXConfigIniUtils::jobSection(id), PRXConfigIniUtils::templateHashKey(), QStringLiteral("none")),
                 QStringLiteral("none"));
    // nor is a bid loaded for it when the owner holds none
    TKWNewTKWService bare(nullptr, &p.fixture.context(), nullptr);
    // This owner has neither a bid model nor a bid path, so the main-thread step must end without
    // needing a bid.
    TKWCopyPRXToVELD building(&bare, p.fixture.regionPath(), bare.getNewWizardConfig(), p.provider.get(), false,
                              p.provider->getBuildingEditorFileInfos(0)->getPRXFile(),
                              p.provider->getBuildingEditorFileInfos(0)->getPRXFile(), 21, 4, QStringLiteral("DemoBid"));
    building.execute();
    building.mainThreadExecute();
    editor.afterExecute();
    const KDSModel converted = KDSModel::loadFromFile(editorFile);
    // 0 means that the table came from the template and is empty; -1 would mean that the
    // template's tables are missing.
    QCOMPARE(rowCount(converted, QStringLiteral("JL_Period")), 0);
    QCOMPARE(rowCount(converted, ptnFBFXBQItem), pricingBills);
}

void tst_TKWCopyPRXToVELD::unloadableSourceWritesNothing()
{
    ReadProject p;
    QVERIFY(p.isValid());
    {
        // The inner scope closes the file, so its new content is on disk before the snapshot and
        // the load.
        QFile broken(p.fixture.jobFile(3));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a model file");
    }
    const QMap<QString, QByteArray> before = PricingFixture::snapshot(p.fixture.projectFolder());
    const std::unique_ptr<TKWCopyPRXToVELD> unit = p.unitCopy(1);
    // The load error has to reach the caller, so that the later steps are not run for a unit
    // without a result.
    QVERIFY_EXCEPTION_THROWN(unit->execute(), KDSException);
    QCOMPARE(PricingFixture::snapshot(p.fixture.projectFolder()), before);
}

void tst_TKWCopyPRXToVELD::contractOutsideConversion()
{
    ReadProject p;
    QVERIFY(p.isValid());
    // Covers the whole root, so a write into the install folder's templates would be noticed as
    // well as one into the project.
    const QMap<QString, QByteArray> before = PricingFixture::snapshot(p.fixture.root());

    TKWHTWCopyPRXToVELD copy(&p.owner, p.fixture.regionPath(), p.owner.getNewWizardConfig(), p.provider.get(), false, QString(),
                             QString(), -1, 2, QStringLiteral("DemoBid"));
    // The object is given no files, so its size is 0 and it has no result until
    // transitionFromModel() supplies one.
    QCOMPARE(copy.getFileSize(), quint32(0));
    QVERIFY(copy.getResultModel().isNull());
    copy.transitionFromModel(KDSModel::loadFromFile(p.fixture.jobFile(2)));
    const KDSModel result = copy.getResultModel();
    QCOMPARE(rowCount(result, QStringLiteral("FBFX:BQItem")), rowCount(KDSModel::loadFromFile(p.fixture.jobFile(2)), QStringLiteral("FBFX:BQItem")));
    QVERIFY(rowCount(result, QStringLiteral("JL_Option")) == 1);
    QCOMPARE(copy.getCoreCostIndexFile(QString(), QString()).endsWith(c_sCostIndexHTWKDS), true);
    // nothing written anywhere
    QCOMPARE(PricingFixture::snapshot(p.fixture.root()), before);
}

// Runs the tests on a QCoreApplication, so no display is needed. The macro needs only the class
// declaration, which is why a test body can still follow it.
QTEST_GUILESS_MAIN(tst_TKWCopyPRXToVELD)
// The units of a transfer share one parsed template; a template file changed in between is read again.
void tst_TKWCopyPRXToVELD::changedTemplateIsReadAgain()
{
    ReadProject p;
    QVERIFY(p.isValid());
    p.convertBid();
    const QString probe = QStringLiteral("ProbeDB");
    // Asks a throwaway unit for the path, so the template changed below is the very file that the
    // units load.
    const QString templatePath = p.unitCopy(0)->getTemplateFile(KDSModel::loadFromFile(p.fixture.jobFile(2)));
    const auto hasProbe = [&probe](const KDSModel &model) {
        for (int d = 0; d < model.databaseCount(); ++d) {
            if (model.database(d).name() == probe)
                return true;
        }
        return false;
    };

    // The first unit makes the shared template be read in its old state; without it there would be
    // nothing outdated for the second unit to pick up.
    const std::unique_ptr<TKWCopyPRXToVELD> first = p.unitCopy(0);
    first->execute();
    first->afterExecute();
    QVERIFY(!hasProbe(KDSModel::loadFromFile(p.fixture.jobFile(2))));

    KDSModel changed = KDSModel::loadFromFile(templatePath);
    // A database that only the template has is kept in the result, so ProbeDB shows directly which
    // state of the template a unit was built from.
    addTable(changed.addDatabase(probe), QStringLiteral("Probe"), QStringLiteral("ID:i Name:s"));
    // The template lies in the fixture's temporary install folder, so the repository's file stays
    // as it is.
    changed.saveToFile(templatePath);
    // Uses the same owner as the first unit but another file, since Job2.KDS is already converted.
    const std::unique_ptr<TKWCopyPRXToVELD> second = p.unitCopy(1);
    second->execute();
    second->afterExecute();
    QVERIFY(hasProbe(KDSModel::loadFromFile(p.fixture.jobFile(3))));
}

#include "tst_tkwcopyprxtoveld.moc"
