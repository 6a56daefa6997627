/*
 * Checks that edits made in an open job are carried over into the bid it belongs to: resources are
 * merged into the bid's resource table, and the job's option record is copied into a snapshot row
 * for the current period. A typical test builds a Host, then an OpenBid, then an OpenJob that
 * attaches the sinks, edits the job's model and reads the result back from the bid through summary
 * or snapshots. Values written before the OpenJob exists go unnoticed by the sinks, so setup
 * belongs before it and the tested change after it. Merges are counted through a hook on the
 * shared PlatformHooks instance, which is reset after each test.
 */
#include "JobFixture.h"

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSPropTable.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "TestModels.h"

#include <QtTest>

using namespace jobtest;

namespace {

const QString c_sCode = QStringLiteral("Code");
const QString c_sMarketRate = QStringLiteral("MarketRate");
const QString c_sIsRefered = QStringLiteral("IsRefered");
const QString c_sIsDeltaRes = QStringLiteral("IsDeltaRes");
const QString c_sIsSysDeltaRes = QStringLiteral("IsSysDeltaRes");
const QString c_sRiskHigh = QStringLiteral("JL_LaborRiskScopeHigh");
const QString c_sCurPeriod = QStringLiteral("JL_CurPeriodID");

// "code@market rate:bid nodes of its detail rows" per bid resource
QStringList summary(const KDSModel &bid)
{
    QStringList result;
    const KDSTable resources = table(bid, ptnResource);
    for (int i = 0; i < resources.recordCount(); ++i) {
        QStringList nodes;
        const KDSTable details = resources[i].field(pfnResourceDetail).asTable();
        for (int d = 0; d < details.recordCount(); ++d)
            nodes << QString::number(details[d].asInteger(QStringLiteral("BidNodeID")));
        result << QStringLiteral("%1@%2:%3").arg(resources[i].asString(c_sCode), resources[i].asString(c_sMarketRate),
                                                 nodes.join(QLatin1Char('/')));
    }
    return result;
}

KDSRecord addResource(const KDSModel &job, bool referred, bool delta = false, bool systemDelta = false)
{
    return addRecord(job, ptnResource, {{c_sCode, QStringLiteral("C1")}, {QStringLiteral("Description"), QStringLiteral("钢筋")},
                                        {QStringLiteral("Unit"), QStringLiteral("t")}, {c_sMarketRate, 4.5},
                                        {c_sIsRefered, referred}, {c_sIsDeltaRes, delta}, {c_sIsSysDeltaRes, systemDelta}});
}

// The tax method has to be in the model before the job is opened, because opening picks the
// observed fields by it.
KDSModel taxJobModel(bool taxJob)
{
    KDSModel model = tkwtest::jobModel();
    KDSPropTable(table(model, ptnOption)).setValue(QStringLiteral("TaxMethod"), taxJob ? 1 : 0);
    return model;
}

// The job's snapshot rows: "node/period:risk high" each.
QStringList snapshots(const KDSModel &bid)
{
    // A row for node 11 in period 1 with a high risk scope of 0.1 reads "11/1:0.1".
    QStringList result;
    const KDSTable rows = table(bid, ptnJobOptionPeriod);
    for (int i = 0; i < rows.recordCount(); ++i)
        result << QStringLiteral("%1/%2:%3").arg(rows[i].asString(QStringLiteral("BidNodeID")),
                                                 rows[i].asString(QStringLiteral("JL_PeriodID")), rows[i].asString(c_sRiskHigh));
    return result;
}

// The job's option table must hold a row already. The returned handle refers to that row, so
// setting a value through it edits the job itself.
KDSRecord jobOption(const KDSModel &job)
{
    return table(job, ptnJL_Option)[0];
}

} // namespace

// Qt Test runs the private slots and pairs each test with the _data slot of the same name, running
// the test once per data row. Names must therefore be changed in pairs.
class tst_TKWResourceSinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void observedFields_data();
    void observedFields();
    void reopenObservesTheFieldsOfTheNewTaxMethod_data();
    void reopenObservesTheFieldsOfTheNewTaxMethod();
    void insertedResource_data();
    void insertedResource();
    void changedResource_data();
    void changedResource();
    void switchReadOnceOutsideUndo();
    void undoAndRedoPushNothing();
    void optionCopiedIntoPeriodSnapshot_data();
    void optionCopiedIntoPeriodSnapshot();
    void steelRiskScopesWatchedOnlyInPairs_data();
    void steelRiskScopesWatchedOnlyInPairs();
    void optionSnapshotFollowsUndoAndRedo();
};

void tst_TKWResourceSinks::cleanup()
{
    // The hooks live on one shared instance and their lambdas capture local variables of a test by
    // reference, so they must not outlast it. Qt Test calls this slot after each data row,
    // including failed ones.
    PlatformHooks::instance().reset();
}

void tst_TKWResourceSinks::observedFields_data()
{
    QTest::addColumn<bool>("taxJob");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("last");
    // The tax method adds six fields to the list, 27 against 21, and the market rate comes last
    // among them. Without tax the list ends with IsRefered.
    QTest::newRow("priced without tax") << false << 21 << c_sIsRefered;
    QTest::newRow("priced with tax") << true << 27 << c_sMarketRate;
}

void tst_TKWResourceSinks::observedFields()
{
    QFETCH(bool, taxJob);
    Host host;
    // The job is opened without a bid, since the field list and its triggers are set up either
    // way.
    OpenJob job(host, nullptr, taxJobModel(taxJob));
    const QStringList fields = job.projectService()->getObserverFields();
    QTEST(int(fields.size()), "count");
    QTEST(fields.last(), "last");
    // The list starts with the same four fields under both tax methods.
    QCOMPARE(fields.mid(0, 4), (QStringList{QStringLiteral("Description"), QStringLiteral("Spec"), QStringLiteral("Unit"),
                                            QStringLiteral("Quantity")}));
    // The list only says what should be watched. The trigger count shows that the model really has
    // a sink on the market rate in the tax job and none in the other.
    QCOMPARE(job.model.fieldTriggers(dbnBusinessDB, ptnResource, c_sMarketRate).size(), taxJob ? 1 : 0);
    // the OSM quantity has the framework's sink beside the field sink
    QCOMPARE(job.model.fieldTriggers(dbnBusinessDB, ptnResource, QStringLiteral("OSMQuantity")).size(), 2);
}

void tst_TKWResourceSinks::reopenObservesTheFieldsOfTheNewTaxMethod_data()
{
    QTest::addColumn<bool>("taxFirst");
    QTest::addColumn<int>("count");
    QTest::newRow("tax job reopened without tax") << true << 21;
    QTest::newRow("job without tax reopened with tax") << false << 27;
}

// Each open watches the fields of the tax method the job has then: a second open neither keeps the
// first open's tax fields nor adds its fields a second time.
void tst_TKWResourceSinks::reopenObservesTheFieldsOfTheNewTaxMethod()
{
    QFETCH(bool, taxFirst);
    QFETCH(int, count);
    Host host;
    OpenBid bid(host);
    OpenJob job(host, &bid, taxJobModel(taxFirst));
    // The resource is inserted under the first open and its handle is used again after the second,
    // so the later write hits a record that existed before the reopen.
    KDSRecord resource = addResource(job.model, true);
    job.service->close();
    // The method is switched while the job is closed, so that only the next open can take notice
    // of it.
    KDSPropTable(table(job.model, ptnOption)).setValue(QStringLiteral("TaxMethod"), taxFirst ? 0 : 1);
    job.service->open(nullptr, job.model, QString(), QString(), false, false);

    QCOMPARE(int(job.projectService()->getObserverFields().size()), count);
    QCOMPARE(job.model.fieldTriggers(dbnBusinessDB, ptnResource, c_sMarketRate).size(), taxFirst ? 0 : 1);
    // Spec is watched under both methods, so a trigger left over from the first open would show up
    // here as a count of 2.
    QCOMPARE(job.model.fieldTriggers(dbnBusinessDB, ptnResource, QStringLiteral("Spec")).size(), 1);
    int pushes = 0;
    // The hook is installed only now, so the push caused by the insert above is not counted.
    PlatformHooks::instance().dealRegionMergeResFields = [&](const KDSModel &, const KDSTableSchema &, QStringList &) { ++pushes; };
    resource.setValue(c_sMarketRate, 6.0);
    // A job that started with tax no longer observes the rate, so the write pushes nothing. In the
    // opposite case it pushes exactly once.
    QCOMPARE(pushes, taxFirst ? 0 : 1);
}

void tst_TKWResourceSinks::insertedResource_data()
{
    QTest::addColumn<bool>("inBid");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("referred");
    QTest::addColumn<bool>("delta");
    QTest::addColumn<bool>("mixDetailsUsed");
    QTest::addColumn<QStringList>("expected");
    const QStringList pushed{QStringLiteral("C1@4.5:11")};
    // This row meets all the conditions for a push. Each row below it changes exactly one of them,
    // so an unexpected result points at that condition.
    QTest::newRow("referenced resource") << true << true << true << false << true << pushed;
    QTest::newRow("not referenced") << true << true << false << false << true << QStringList();
    QTest::newRow("delta resource") << true << true << true << true << true << QStringList();
    QTest::newRow("mixed-resource details not in use") << true << true << true << false << false << QStringList();
    QTest::newRow("switch off") << true << false << true << false << true << QStringList();
    QTest::newRow("job without bid") << false << true << true << false << true << QStringList();
}

void tst_TKWResourceSinks::insertedResource()
{
    QFETCH(bool, inBid);
    QFETCH(bool, switchOn);
    QFETCH(bool, referred);
    QFETCH(bool, delta);
    QFETCH(bool, mixDetailsUsed);
    Host host;
    // The switch must be set before the first insert, because the sink reads it on its first event
    // and then keeps the answer.
    host.options.values.insert(c_sSyncSwitch, switchOn);
    PlatformHooks::instance().isMixResLMMDetailUsed = [&](const KDSRecord &) { return mixDetailsUsed; };
    OpenBid bid(host);
    OpenJob job(host, inBid ? &bid : nullptr);
    const KDSRecord resource = addResource(job.model, referred, delta);
    QTEST(summary(bid.model), "expected");
    // A push also fills BidResID in the job's resource, so the field is null exactly when nothing
    // arrived in the bid.
    QCOMPARE(resource.isNull(QStringLiteral("BidResID")), summary(bid.model).isEmpty());
}

void tst_TKWResourceSinks::changedResource_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("taxJob");
    QTest::addColumn<bool>("referred");
    QTest::addColumn<bool>("delta");
    QTest::addColumn<bool>("systemDelta");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("pushes");
    QTest::addColumn<QStringList>("expected");
    const QStringList pushed{QStringLiteral("C1@4.5:11")};
    // Inserting a delta resource pushes nothing, so the row expected in the bid can only come from
    // the change of Spec. The 4.5 is the rate the record was created with.
    QTest::newRow("spec of a delta resource") << true << false << true << true << false << QStringLiteral("Spec")
                                              << QVariant(QStringLiteral("HRB400")) << 1 << pushed;
    // The system delta flag stops changes too, unlike the plain delta flag in the row above.
    QTest::newRow("spec of a system delta resource") << true << false << true << true << true << QStringLiteral("Spec")
                                                     << QVariant(QStringLiteral("HRB400")) << 0 << QStringList();
    QTest::newRow("spec, switch off") << false << false << true << true << false << QStringLiteral("Spec")
                                      << QVariant(QStringLiteral("HRB400")) << 0 << QStringList();
    QTest::newRow("referenced now") << true << false << false << false << false << c_sIsRefered << QVariant(true) << 1
                                    << pushed;
    // pushed again: the merge updates the resource's row in the bid
    QTest::newRow("no longer referenced") << true << false << true << false << false << c_sIsRefered << QVariant(false) << 1
                                          << pushed;
    // The insert brings the resource over at 4.5 and the change then updates that same row, so the
    // bid ends with one row at 6 and not with two.
    QTest::newRow("market rate of a tax job") << true << true << true << false << false << c_sMarketRate << QVariant(6.0)
                                              << 1 << QStringList{QStringLiteral("C1@6:11")};
    // The bid still shows 4.5 because the insert was pushed and the change was not. The expected
    // list is filled although the push count is 0.
    QTest::newRow("market rate of a job without tax: not observed")
        << true << false << true << false << false << c_sMarketRate << QVariant(6.0) << 0 << pushed;
}

void tst_TKWResourceSinks::changedResource()
{
    QFETCH(bool, switchOn);
    QFETCH(bool, taxJob);
    QFETCH(bool, referred);
    QFETCH(bool, delta);
    QFETCH(bool, systemDelta);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    Host host;
    host.options.values.insert(c_sSyncSwitch, switchOn);
    OpenBid bid(host);
    OpenJob job(host, &bid, taxJobModel(taxJob));
    KDSRecord resource = addResource(job.model, referred, delta, systemDelta);
    int pushes = 0;
    // Counting starts after the insert, so the number covers only what setValue causes.
    PlatformHooks::instance().dealRegionMergeResFields = [&](const KDSModel &, const KDSTableSchema &, QStringList &) { ++pushes; };
    resource.setValue(field, value);
    QTEST(pushes, "pushes");
    QTEST(summary(bid.model), "expected");
}

void tst_TKWResourceSinks::switchReadOnceOutsideUndo()
{
    Host host;
    OpenBid bid(host);
    OpenJob job(host, &bid);
    int pushes = 0;
    PlatformHooks::instance().dealRegionMergeResFields = [&](const KDSModel &, const KDSTableSchema &, QStringList &) { ++pushes; };
    const QString spec = QStringLiteral("Spec");
    // made while the sinks are silent, so that the first event they see is an undo
    job.model.beginPauseEvents();
    KDSRecord resource = addResource(job.model, true);
    resource.setValue(spec, QStringLiteral("A"));
    job.model.endPauseEvents();
    // Forgets what was asked during opening, so that the list shows only questions raised by the
    // events below.
    host.options.asked.clear();
    QVERIFY(job.model.undo());
    // An undo event must pass without reading the switch; the read waits for the first ordinary
    // edit.
    QVERIFY(host.options.asked.isEmpty());

    resource.setValue(spec, QStringLiteral("B"));
    resource.setValue(spec, QStringLiteral("C"));
    // Two writes lead to a single question, because the field sink keeps the answer it got for B
    // when C arrives.
    QCOMPARE(host.options.asked, QStringList{c_sSyncSwitch});
    host.options.values.insert(c_sSyncSwitch, false); // the field sink keeps what it read
    resource.setValue(spec, QStringLiteral("D"));
    // The pushes are those for B, C and D. D still goes through although the host now answers
    // false.
    QCOMPARE(pushes, 3);

    addResource(job.model, true); // the insert sink reads on its own first event, and now hears no
    // One question comes from each sink. The insert sink has no earlier answer to rely on, gets
    // false, and so the count stays at 3.
    QCOMPARE(host.options.asked, (QStringList{c_sSyncSwitch, c_sSyncSwitch}));
    QCOMPARE(pushes, 3);
}

void tst_TKWResourceSinks::undoAndRedoPushNothing()
{
    Host host;
    OpenBid bid(host);
    OpenJob job(host, &bid, taxJobModel(true));
    KDSRecord resource = addResource(job.model, true);
    resource.setValue(c_sMarketRate, 6.0);
    QCOMPARE(summary(bid.model), QStringList{QStringLiteral("C1@6:11")});
    // Takes away the command the pushes left in the bid, so that hasCommand below reports only
    // changes made after this point.
    bid.model.fetchCommand();

    QVERIFY(job.model.undo());
    QCOMPARE(resource.asFloat(c_sMarketRate), 4.5);
    QVERIFY(!bid.model.hasCommand());
    // The job is back at 4.5 while the bid stays at 6: undoing in the job does not reach into the
    // bid's resources.
    QCOMPARE(summary(bid.model), QStringList{QStringLiteral("C1@6:11")});
    QVERIFY(job.model.undo()); // the insert
    QVERIFY(job.model.redo());
    // The first redo brings back the insert and the second the rate, and neither may leave a
    // command in the bid.
    QVERIFY(job.model.redo());
    QVERIFY(!bid.model.hasCommand());
}

void tst_TKWResourceSinks::optionCopiedIntoPeriodSnapshot_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("snapshotFields");
    QTest::addColumn<QStringList>("expected");
    const QString full = QStringLiteral("ID:i BidNodeID:i JL_PeriodID:i JL_LaborRiskScopeHigh:f JC_CostSet_CL:i");
    QTest::newRow("risk scope") << c_sRiskHigh << QVariant(0.1) << full << QStringList{QStringLiteral("11/1:0.1")};
    // A change to a watched field copies the whole option record, so the risk scope in the new row
    // is the 0.05 set before opening.
    QTest::newRow("cost set") << QStringLiteral("JC_CostSet_CL") << QVariant(2) << full << QStringList{QStringLiteral("11/1:0.05")};
    // The copy goes to the period that is current after the change. There is no row for period 1,
    // because opening the job creates no snapshot.
    QTest::newRow("current period") << c_sCurPeriod << QVariant(2) << full << QStringList{QStringLiteral("11/2:0.05")};
    QTest::newRow("field not watched") << QStringLiteral("JL_CustomJCCostIds") << QVariant(QStringLiteral("1;2")) << full
                                       << QStringList();
    // nothing to keep in step, and nothing thrown out of the sink
    QTest::newRow("bid without snapshots") << c_sRiskHigh << QVariant(0.1) << QString() << QStringList();
    QTest::newRow("snapshots without a period") << c_sRiskHigh << QVariant(0.1)
                                                << QStringLiteral("ID:i BidNodeID:i JL_LaborRiskScopeHigh:f") << QStringList();
}

void tst_TKWResourceSinks::optionCopiedIntoPeriodSnapshot()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, snapshotFields);
    Host host;
    OpenBid bid(host);
    // The table is removed first and rebuilt only when the data row names fields, which gives one
    // case with no snapshot table at all.
    bid.model.getBusinessDB().removeTable(ptnJobOptionPeriod);
    if (!snapshotFields.isEmpty())
        tkwtest::addTable(bid.model.getBusinessDB(), ptnJobOptionPeriod, snapshotFields);
    KDSModel model = tkwtest::jobModel();
    tkwtest::addPeriod(model, 1, 1);
    tkwtest::addPeriod(model, 2, 2);
    KDSRecord option = jobOption(model);
    // These values are written before the job is opened. Written later, they would already create
    // a snapshot and hide what the tested change does.
    option.setValue(c_sCurPeriod, 1);
    option.setValue(c_sRiskHigh, 0.05);
    OpenJob job(host, &bid, model);

    // The handle was taken before opening, yet it still edits the open job, because copies of a
    // model handle refer to the same model.
    option.setValue(field, value);
    const KDSTable rows = table(bid.model, ptnJobOptionPeriod);
    // The two cases without a usable snapshot table end here, since snapshots reads the period
    // field. What they show is that the write above threw nothing and added no row.
    if (rows.isNull() || rows.schema().indexOf(QStringLiteral("JL_PeriodID")) < 0) {
        QVERIFY(rows.isNull() || rows.recordCount() == 0);
        return;
    }
    QTEST(snapshots(bid.model), "expected");
    // The unwatched field leaves no row, so the comparison is made only where a copy exists.
    if (rows.recordCount() == 1) {
        // the whole option record, the snapshot keeping its own id, node and period
        QCOMPARE(rows[0].asInteger(QStringLiteral("JC_CostSet_CL")), option.asInteger(QStringLiteral("JC_CostSet_CL")));
        QVERIFY(rows[0].id() != option.id());
    }
}

void tst_TKWResourceSinks::steelRiskScopesWatchedOnlyInPairs_data()
{
    QTest::addColumn<QString>("steelFields");
    QTest::addColumn<bool>("watched");
    QTest::newRow("both steel risk scopes") << QStringLiteral("JL_SteelRiskScopeHigh:f JL_SteelRiskScopeLow:f") << true;
    QTest::newRow("only the low one") << QStringLiteral("JL_SteelRiskScopeLow:f") << false;
}

void tst_TKWResourceSinks::steelRiskScopesWatchedOnlyInPairs()
{
    QFETCH(QString, steelFields);
    QFETCH(bool, watched);
    KDSModel model = tkwtest::jobModel();
    KDSDatabase db = model.getBusinessDB();
    // The option table is replaced before the job opens, because the triggers are attached at that
    // moment to the fields found then.
    db.removeTable(ptnJL_Option);
    KDSTable options = tkwtest::addTable(db, ptnJL_Option, QStringLiteral("ID:i JL_CurPeriodID:i ") + steelFields, 1);
    options.append(options.newRecord());
    Host host;
    OpenBid bid(host);
    OpenJob job(host, &bid, model);
    QCOMPARE(model.fieldTriggers(dbnBusinessDB, ptnJL_Option, QStringLiteral("JL_SteelRiskScopeLow")).size(), watched ? 1 : 0);
    options[0].setValue(QStringLiteral("JL_SteelRiskScopeLow"), 0.3);
    // Besides the trigger, the effect is checked: writing 0.3 creates a snapshot when both fields
    // exist and none when the high one is absent.
    QCOMPARE(table(bid.model, ptnJobOptionPeriod).recordCount(), watched ? 1 : 0);
}

void tst_TKWResourceSinks::optionSnapshotFollowsUndoAndRedo()
{
    Host host;
    OpenBid bid(host);
    KDSModel model = tkwtest::jobModel();
    KDSRecord option = jobOption(model);
    option.setValue(c_sCurPeriod, 1);
    option.setValue(c_sRiskHigh, 0.05);
    OpenJob job(host, &bid, model);
    option.setValue(c_sRiskHigh, 0.1);
    QCOMPARE(snapshots(bid.model), QStringList{QStringLiteral("11/1:0.1")});
    QVERIFY(model.undo());
    // Unlike the resource sinks, the option sink acts on undo and redo as well, and it rewrites
    // the existing row instead of adding one: 0.1 goes back to 0.05 and then returns to 0.1.
    QCOMPARE(snapshots(bid.model), QStringList{QStringLiteral("11/1:0.05")});
    QVERIFY(model.redo());
    QCOMPARE(snapshots(bid.model), QStringList{QStringLiteral("11/1:0.1")});

    // a job of no bid has no snapshot to keep
    Host alone;
    OpenJob single(alone, nullptr);
    // There is nothing to compare here. The test passes if the write gets through without an
    // exception, which would otherwise end it as a failure.
    jobOption(single.model).setValue(c_sRiskHigh, 0.2);
}

QTEST_GUILESS_MAIN(tst_TKWResourceSinks)
#include "tst_tkwresourcesinks.moc"
