/*
 * Upgrades a single job model through the job service and checks the result row by row. oldJob()
 * and newTemplate() build the two sides with differences in fields, rows and tables.
 * TemplateJobService hands out the template, and its switches steer TestJobHandler, which answers
 * the hash test and can fail during the load. Service, handler and LoggingPlugin write into one
 * log, so the order of the hooks can be compared as a list. updateJob() works in memory, and tests
 * compare the bytes of the job file to show that it was left alone.
 */
#include "IPRXAfterJobUpdatePlugin.h"
#include "IPRXAfterUpdateFuncDataInLoadPlugin.h"
#include "IPRXAfterUpdatePlugin.h"
#include "IPRXBeforeUpdateInLoadPlugin.h"
#include "IPRXBeforeUpdatePlugin.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSModelFile.h"
#include "PRXAfterJobUpdateOnNonActualEstiPlugin.h"
#include "PRXException.h"
#include "PRXJobDataProvider.h"
#include "PRXNameConsts.h"
#include "PRXNewJobUpdateService.h"
#include "PRXProgramVersion.h"
#include "PRXUpdateNewJobModelHandler.h"
#include "PlatformTrace.h"
#include "TKWAndNEBAfterUpdateFuncDataInLoadPlugin.h"
#include "TKWAndNEBBeforeUpdateInLoadPlugin.h"
#include "TKWAndNEBBeforeUpdatePlugin.h"
#include "TestModels.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tkwtest;

namespace {

const QString c_sBills = QStringLiteral("FBFX:BQItem");
const QString c_sPeriods = QStringLiteral("JL_CalcPeriodDataDetail");

// A job model as an older program wrote it: bills with period rows, an option record, a cost-set
// table the upgrade must leave to the template.
KDSModel oldJob()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable option = addTable(db, ptnOption, QStringLiteral("ID:i NormDBSeriesID:s BQDBID:i JobName:s"), 1);
    KDSRecord row = option.newRecord();
    // A fixed id, so that the copy can be seen to bring the file's id along with the values.
    row.setID(7);
    row.setValue(QStringLiteral("NormDBSeriesID"), QStringLiteral("S1"));
    row.setValue(QStringLiteral("BQDBID"), 3);
    row.setValue(QStringLiteral("JobName"), QStringLiteral("old job"));
    option.append(row);
    KDSTable bills = addTable(db, c_sBills, QStringLiteral("BQItemID:i Code:s Quantity:f QuantityExpr:f4 Rate:f6"));
    // Bills 40 and 12 leave Rate null with this expression behind it, while bill 33 stores 9.25.
    // The copy must keep the two states apart.
    bills.schema().findFieldSchema(QStringLiteral("Rate")).setNullExpr(QStringLiteral("2*3"));
    addNestedTable(bills.schema(), c_sPeriods, QStringLiteral("ID:i Quantity:f QuantityExpr:s"));
    // The ids are not in ascending order and rows are compared by position, so a copy that sorted
    // them would fail. The quantities come to 60, 18 and 49.5.
    for (int id : {40, 12, 33}) {
        KDSRecord bill = bills.newRecord();
        bill.setID(id);
        bill.setValue(QStringLiteral("Code"), QStringLiteral("B%1").arg(id));
        bill.setValue(QStringLiteral("Quantity"), id * 1.5);
        // Bill 12 has no expression; the other two carry 40*2 and 33*2, which must arrive
        // unchanged.
        if (id != 12)
            bill.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("%1*2").arg(id));
        if (id == 33)
            bill.setValue(QStringLiteral("Rate"), 9.25);
        bills.append(bill);
        KDSTable periods = bill.field(c_sPeriods).asTable();
        // For bill 40 the period rows hold the quantities 41 and 43, and only period 3 has an
        // expression, Q40. The values differ by bill and by period, so a nested row under the
        // wrong parent is noticed.
        for (int period : {1, 3}) {
            KDSRecord p = periods.newRecord();
            p.setID(period);
            p.setValue(QStringLiteral("Quantity"), id + period);
            if (period == 3)
                p.setValue(QStringLiteral("QuantityExpr"), QStringLiteral("Q%1").arg(id));
            periods.append(p);
        }
    }
    KDSTable costSet = addTable(db, ptnJC_CostSetType, QStringLiteral("ID:i Name:s"));
    // This row must not turn up in the result, as the table is on the ignore list of
    // TemplateJobService.
    KDSRecord oldSet = costSet.newRecord();
    oldSet.setValue(QStringLiteral("Name"), QStringLiteral("old set"));
    costSet.append(oldSet);
    // Far above the largest row id, 40. A next id beyond 500 in the upgraded model therefore shows
    // that the reserved number was carried over and not worked out from the rows.
    model.reserveRecordID(500);
    model.setVersion(QStringLiteral("5.2300.2.527"));
    return model;
}

// The current template: every old field, fields the old file lacks, a table only it has, and the
// cost-set table with its own row.
KDSModel newTemplate()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable option = addTable(db, ptnOption,
        QStringLiteral("ID:i NormDBSeriesID:s BQDBID:i JobName:s IsBeforeSBAndSDProject:b TemplateName:s"), 1);
    KDSRecord row = option.newRecord();
    // JobName must give way to the file's value, while TemplateName must survive because the file
    // has no such field.
    row.setValue(QStringLiteral("JobName"), QStringLiteral("template"));
    row.setValue(QStringLiteral("TemplateName"), QStringLiteral("TKWJob"));
    option.append(row);
    KDSTable bills = addTable(db, c_sBills,
        QStringLiteral("BQItemID:i Code:s Quantity:f QuantityExpr:f4 Rate:f6 JL_DeclareQuantity:f"));
    bills.schema().findFieldSchema(QStringLiteral("Rate")).setNullExpr(QStringLiteral("2*3"));
    addNestedTable(bills.schema(), c_sPeriods, QStringLiteral("ID:i Quantity:f QuantityExpr:s JL_DeclareQuantity:f"));
    // Must be gone after the copy: the result has the 3 bills of the file, not 4.
    KDSRecord templateBill = bills.newRecord();
    templateBill.setValue(QStringLiteral("Code"), QStringLiteral("template bill"));
    bills.append(templateBill);
    KDSTable dict = addTable(db, QStringLiteral("NewDict"), QStringLiteral("ID:i Name:s"));
    KDSRecord entry = dict.newRecord();
    entry.setValue(QStringLiteral("Name"), QStringLiteral("template entry"));
    dict.append(entry);
    KDSTable costSet = addTable(db, ptnJC_CostSetType, QStringLiteral("ID:i Name:s"));
    KDSRecord set = costSet.newRecord();
    set.setValue(QStringLiteral("Name"), QStringLiteral("template set"));
    costSet.append(set);
    model.setVersion(QStringLiteral("5.2400.0.1"));
    model.fetchCommand(); // as loaded from its file: no undo step
    return model;
}

// Every field the two records share, compared as stored: value, null states, expression, nested rows.
void compareRecords(const KDSRecord &oldRow, const KDSRecord &newRow, const QString &where)
{
    // A failed check returns from this function only: the caller goes on with the next record, and
    // the test still counts as failed. The path in the message tells the place, for example bill
    // 0.JL_CalcPeriodDataDetail[1].Quantity.
    QVERIFY2(!newRow.isNull(), qPrintable(where));
    QCOMPARE(newRow.id(), oldRow.id());
    for (int i = 0; i < oldRow.fieldCount(); ++i) {
        const KDSField o = oldRow.fields(i);
        // Looked up by name and not by index, since the template has fields of its own. Those
        // extra fields are not visited here, so the tests check them separately.
        const KDSField n = newRow.findField(o.name());
        const QString at = where + QLatin1Char('.') + o.name();
        QVERIFY2(n.isValid(), qPrintable(at));
        // A nested table is compared row by row through recursion. The counts are checked first,
        // because the loop reads both tables with the same index.
        if (o.fieldKind() == fkTable) {
            const KDSTable ot = o.asTable(), nt = n.asTable();
            QCOMPARE(nt.recordCount(), ot.recordCount());
            for (int r = 0; r < ot.recordCount(); ++r)
                compareRecords(ot.record(r), nt.record(r), at + QLatin1Char('[') + QString::number(r) + QLatin1Char(']'));
            continue;
        }
        // The null states are checked apart from the value, so a null that arrives as a stored
        // value is caught even where both read as equal.
        QVERIFY2(n.isNull() == o.isNull(), qPrintable(at));
        QVERIFY2(n.dataIsNull() == o.dataIsNull(), qPrintable(at));
        QCOMPARE(n.expression(), o.expression());
        QCOMPARE(n.value(), o.value());
    }
}

class TemplateJobService : public PRXNewJobUpdateService
{
public:
    using PRXNewJobUpdateService::PRXNewJobUpdateService;
    // Built once per service and filled in place by the upgrade, so a second update with the same
    // service would start from a template that already holds data.
    KDSModel templet = newTemplate();
    // Takes the place of a real comparison: true leads to the load path, false to the same-model
    // path.
    bool hashChanged = true;
    bool failInLoad = false;
    QStringList ignore{ptnJC_CostSetType};
    // Not owned, and may stay null; then nothing is logged.
    QStringList *log = nullptr;
    int templetCalls = 0;

protected:
    KDSModel getNewJobTempletModel(KDSModel, int updateType) override
    {
        ++templetCalls;
        // The update type is logged to show that the value given to updateJob() arrives here
        // unchanged.
        if (log)
            log->append(QStringLiteral("templet(%1)").arg(updateType));
        return templet;
    }
    // Defined below TestJobHandler, because creating the handler needs its complete type.
    PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *mutex) override;
};

class TestJobHandler : public PRXUpdateNewJobModelHandler
{
public:
    // What the base class needs is taken from the service. The handler also keeps the service
    // pointer and reads its switches when the hooks run, so the service must outlive it.
    TestJobHandler(TemplateJobService *service, PRXMutex *mutex)
        : PRXUpdateNewJobModelHandler(service->getUpdateType(), mutex, service->getContextService(),
                                      service->getJobDataProvider(), service, service->getPopupProgressForm())
        , m_service(service)
    {
    }
    bool isModelHashChanged() override
    {
        note(QStringLiteral("hash"));
        if (m_service->hashChanged) {
            IPRXJobDataProvider *provider = getJobDataProvider();
            const QString previous = provider->getTemplateHash();
            provider->setTemplateHash(QStringLiteral("NEW"));
            // Runs when the load fails or when undoOnFailure() is called on the service later. It
            // holds the bare provider pointer, so the provider must still exist at that time.
            addUndoOnFailure([provider, previous] { provider->setTemplateHash(previous); });
        }
        return m_service->hashChanged;
    }
    void beforLoadStateData() override { note(QStringLiteral("beforLoadStateData")); }
    QStringList getIgnoreTables() override { return m_service->ignore; }
    void afterLoadStateData(int version) override
    {
        note(QStringLiteral("afterLoadStateData(%1)").arg(version));
        // By now the hash test has stored NEW, so this failure needs the undo to bring the old
        // hash back.
        if (m_service->failInLoad)
            throw KDSException(QStringLiteral("load failed"));
    }

private:
    void note(const QString &text)
    {
        if (m_service->log)
            m_service->log->append(text);
    }
    TemplateJobService *m_service;
};

PRXBaseUpdateModelHandler *TemplateJobService::createUpdateJobModelHandler(PRXMutex *mutex)
{
    return new TestJobHandler(this, mutex);
}

// One plug-in at every hook point, writing its calls into a log.
class LoggingPlugin : public IPRXBeforeUpdatePlugin,
                      public IPRXBeforeUpdateInLoadPlugin,
                      public IPRXAfterUpdatePlugin,
                      public IPRXAfterUpdateFuncDataInLoadPlugin,
                      public IPRXAfterJobUpdatePlugin
{
public:
    // The log belongs to the test and must outlive the plug-in.
    explicit LoggingPlugin(QStringList *log) : m_log(log) {}
    void doBeforeUpdate(IPRXDataProvider *, KDSModel, KDSModel, int version) override { add("beforeUpdate", version); }
    void doBeforeUpdateInload(IPRXDataProvider *, KDSModel, KDSModel, int version) override { add("beforeInLoad", version); }
    // Logs the number of bills instead of the version: 3 means that the file's rows have replaced
    // the single one of the template.
    void doAfterUpdate(KDSModel, KDSModel newModel, int version) override
    {
        // the data are in the new model when the after-update plug-ins run
        add("afterUpdate", newModel.findTable(dbnBusinessDB, c_sBills).recordCount());
        Q_UNUSED(version)
    }
    void doAfterUpdateFuncDataInload(IPRXDataProvider *, KDSModel, KDSModel, int version) override { add("funcData", version); }
    void doAfterJobUpdate(IPRXJobDataProvider *, KDSModel) override { m_log->append(QStringLiteral("afterJobUpdate")); }

private:
    void add(const char *what, int number) { m_log->append(QStringLiteral("%1(%2)").arg(QLatin1String(what)).arg(number)); }
    QStringList *m_log;
};

// The estimate-style plug-in as a product derives it: its callback collects the records.
class EstiPlugin : public PRXAfterJobUpdateOnNonActualEstiPlugin
{
public:
    QList<int> visited;
    void doAfterJobUpdate(IPRXJobDataProvider *provider, KDSModel jobModel) override
    {
        // The base class picks the records that have a value in this field and passes them to
        // setCurPeriodInputAmount() one by one.
        doChangeEstiStyle(provider, jobModel, QStringLiteral("JL_ContractOrgRate"));
    }

protected:
    void setCurPeriodInputAmount(KDSRecord record) override { visited << record.id(); }
};

struct JobFile
{
    QTemporaryDir dir;
    QString path;
    // Writes a fresh copy of the old job, so a test does not meet a file changed by another one.
    JobFile()
    {
        path = dir.filePath(QStringLiteral("Job3.KDS"));
        KDSModelFile::save(oldJob(), path);
    }
    // A file that cannot be opened gives an empty array, which differs from the bytes of a saved
    // job.
    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

class TestPrxUpdateJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadPathCopiesEveryField();
    void loadPathRunsHooksInOrder();
    void sameModelPathKeepsTheFile();
    void failedLoadPutsTheHashBack();
    void missingTemplateRefuses();
    void copyModelDataKeepsTemplateContent();
    void pluginBases();
};

// The old data land in the template by table and field name: ids, nested period rows, expressions
// and null states of every shared field, as stored.
void TestPrxUpdateJob::loadPathCopiesEveryField()
{
    JobFile file;
    const QByteArray before = file.bytes();
    PRXJobDataProvider provider(file.path, false, 3);
    TemplateJobService service(nullptr, &provider, nullptr);
    QVERIFY(service.updateJob(1, nullptr, QString()));
    QCOMPARE(file.bytes(), before); // updateJob writes no file; its caller saves

    const KDSModel old = service.getOldProjModel();
    const KDSModel upgraded = service.getNewProjModel();
    // The upgraded model is the template itself with the data filled in, not a third model.
    QCOMPARE(upgraded, service.templet);
    QCOMPARE(upgraded.version(), c_sPRXProgramVersion);
    const KDSTable oldBills = old.findTable(dbnBusinessDB, c_sBills);
    const KDSTable newBills = upgraded.findTable(dbnBusinessDB, c_sBills);
    QCOMPARE(newBills.recordCount(), 3); // the template's own bill gave way to the file's
    for (int i = 0; i < oldBills.recordCount(); ++i) {
        // Both tables are read with the same index, so this also checks that the order of the rows
        // was kept.
        compareRecords(oldBills.record(i), newBills.record(i), QStringLiteral("bill %1").arg(i));
        // A field the old file does not have stays null, in the bills and in their nested period
        // rows.
        QVERIFY(newBills.record(i).isNull(QStringLiteral("JL_DeclareQuantity")));
        const KDSTable periods = newBills.record(i).field(c_sPeriods).asTable();
        QVERIFY(periods.record(0).isNull(QStringLiteral("JL_DeclareQuantity")));
    }
    // the property record: the file's values and id, the template's for fields the file lacks
    const KDSRecord option = upgraded.findTable(dbnBusinessDB, ptnOption).record(0);
    // This covers the fields the file has, id 7 included. TemplateName and IsBeforeSBAndSDProject
    // are checked by themselves because only the template has them.
    compareRecords(old.findTable(dbnBusinessDB, ptnOption).record(0), option, QStringLiteral("option"));
    QCOMPARE(option.asString(QStringLiteral("TemplateName")), QStringLiteral("TKWJob"));
    QVERIFY(option.isNull(QStringLiteral("IsBeforeSBAndSDProject")));
    // ignored and new-only tables keep the template's rows
    QCOMPARE(upgraded.findTable(dbnBusinessDB, ptnJC_CostSetType).record(0).asString(QStringLiteral("Name")),
             QStringLiteral("template set"));
    QCOMPARE(upgraded.findTable(dbnBusinessDB, QStringLiteral("NewDict")).recordCount(), 1);
    // ids the old file gave out are not given again, and the copy left no undo step
    QVERIFY(upgraded.nextRecordID() > 500);
    QVERIFY(!upgraded.hasCommand());
    QCOMPARE(provider.getTemplateHash(), QStringLiteral("NEW"));
}

void TestPrxUpdateJob::loadPathRunsHooksInOrder()
{
    JobFile file;
    PRXJobDataProvider provider(file.path, false, 3);
    QStringList log;
    LoggingPlugin plugin(&log);
    TemplateJobService service(nullptr, &provider, nullptr);
    service.log = &log;
    // One object is put into five containers, each taking it through a different interface, so a
    // single log shows the order across them.
    service.getBeforeUpdatePluginContainer()->appendUnique(&plugin);
    service.getBeforeUpdateInLoadPluginContainer()->appendUnique(&plugin);
    service.getAfterUpdatePluginContainer()->appendUnique(&plugin);
    service.getAfterUpdateFuncDataInLoadPluginContainer()->appendUnique(&plugin);
    service.getAfterJobUpdatePluginContainer()->appendUnique(&plugin);
    // The type 5 cannot be mistaken for the version number. It comes back in templet(5), while the
    // hooks get 52300, which matches the first two parts of the file's version, 5.2300.2.527.
    QVERIFY(service.updateJob(5, nullptr, QString()));
    // The template is fetched before the before-update plug-ins run, and the hash test follows
    // them. Then come the load hooks, first of the plug-ins and then of the handler, and the
    // after-job-update plug-in closes the run.
    QCOMPARE(log, (QStringList{QStringLiteral("templet(5)"), QStringLiteral("beforeUpdate(52300)"),
                               QStringLiteral("hash"), QStringLiteral("beforeInLoad(52300)"),
                               QStringLiteral("beforLoadStateData"), QStringLiteral("afterLoadStateData(52300)"),
                               QStringLiteral("afterUpdate(3)"), QStringLiteral("funcData(52300)"),
                               QStringLiteral("afterJobUpdate")}));
    QCOMPARE(service.getUpdateType(), 5);

    // the same-model path runs the before-update plug-ins and nothing of the load path
    log.clear();
    // A new service with its own template, since the first one has already filled the template it
    // holds.
    TemplateJobService current(nullptr, &provider, nullptr);
    current.log = &log;
    current.hashChanged = false;
    current.getBeforeUpdatePluginContainer()->appendUnique(&plugin);
    // Registered to show that it is not called: the log ends with the hash test.
    current.getAfterJobUpdatePluginContainer()->appendUnique(&plugin);
    QVERIFY(!current.updateJob(1, nullptr, QString()));
    QCOMPARE(log, (QStringList{QStringLiteral("templet(1)"), QStringLiteral("beforeUpdate(52300)"),
                               QStringLiteral("hash")}));
}

// A file whose data model is current: the old model is the answer, untouched and not rewritten.
void TestPrxUpdateJob::sameModelPathKeepsTheFile()
{
    JobFile file;
    const QByteArray before = file.bytes();
    PRXJobDataProvider provider(file.path, false, 3);
    provider.setTemplateHash(QStringLiteral("OLD"));
    TemplateJobService service(nullptr, &provider, nullptr);
    service.hashChanged = false;
    QVERIFY(!service.updateJob(1, nullptr, QString()));
    // The old model stands in as the new one, so getNewProjModel() gives a usable model on both
    // paths.
    QCOMPARE(service.getNewProjModel(), service.getOldProjModel());
    QCOMPARE(service.getOldProjModel().version(), QStringLiteral("5.2300.2.527"));
    // The template still has its single bill, so nothing was copied into it.
    QCOMPARE(service.templet.findTable(dbnBusinessDB, c_sBills).recordCount(), 1);
    QCOMPARE(provider.getTemplateHash(), QStringLiteral("OLD"));
    QCOMPARE(file.bytes(), before);
}

// The hash stored by the test goes back when the load fails, so the next open upgrades again.
void TestPrxUpdateJob::failedLoadPutsTheHashBack()
{
    JobFile file;
    const QByteArray before = file.bytes();
    PRXJobDataProvider provider(file.path, false, 3);
    provider.setTemplateHash(QStringLiteral("OLD"));
    TemplateJobService service(nullptr, &provider, nullptr);
    service.failInLoad = true;
    // The undo has to run inside updateJob(), before the exception gets here, as the test does not
    // call undoOnFailure() itself.
    QVERIFY_EXCEPTION_THROWN(service.updateJob(1, nullptr, QString()), KDSException);
    QCOMPARE(provider.getTemplateHash(), QStringLiteral("OLD"));
    QCOMPARE(file.bytes(), before);

    // a failure after a good doUpdate (a later save) takes the hash back through the service
    TemplateJobService saved(nullptr, &provider, nullptr);
    QVERIFY(saved.updateJob(1, nullptr, QString()));
    QCOMPARE(provider.getTemplateHash(), QStringLiteral("NEW"));
    // The registered undo outlives a successful updateJob(), so a caller whose save fails can
    // still take the hash back.
    saved.undoOnFailure();
    QCOMPARE(provider.getTemplateHash(), QStringLiteral("OLD"));
}

void TestPrxUpdateJob::missingTemplateRefuses()
{
    JobFile file;
    const QByteArray before = file.bytes();
    PRXJobDataProvider provider(file.path, false, 3);
    // Without an override this service supplies no template. The old model is loaded by the time
    // the update refuses, and no new model is left behind.
    PRXNewJobUpdateService plain(nullptr, &provider, nullptr);
    QVERIFY_EXCEPTION_THROWN(plain.updateJob(1, nullptr, QString()), PRXException);
    QCOMPARE(file.bytes(), before);
    QVERIFY(!plain.getOldProjModel().isNull());
    QVERIFY(plain.getNewProjModel().isNull());
}

// Table names match ignoring case, and a property table without a record takes the old one.
void TestPrxUpdateJob::copyModelDataKeepsTemplateContent()
{
    KDSModel old = oldJob();
    KDSModel target = KDSModel::create();
    KDSDatabase db = target.addDatabase(pdnBusinessDB);
    // No record is added here, so the old one has to be brought in with its id 7; newTemplate()
    // covers the other case, where a record is already there to be filled.
    addTable(db, ptnOption, QStringLiteral("ID:i JobName:s Extra:s"), 1);
    // The name is in lower case and the schema has just two fields, so the rows must come across
    // with id and Code, while the other old fields have no place to go.
    addTable(db, c_sBills.toLower(), QStringLiteral("BQItemID:i Code:s"));
    PRXBaseUpdateModelHandler::copyModelData(old, target, QStringList());
    const KDSTable option = target.findTable(pdnBusinessDB, ptnOption);
    QCOMPARE(option.recordCount(), 1);
    QCOMPARE(option.record(0).id(), 7);
    QCOMPARE(option.record(0).asString(QStringLiteral("JobName")), QStringLiteral("old job"));
    const KDSTable bills = target.findTable(pdnBusinessDB, c_sBills);
    QCOMPARE(bills.recordCount(), 3);
    QCOMPARE(bills.record(2).id(), 33);
    QCOMPARE(bills.record(2).asString(QStringLiteral("Code")), QStringLiteral("B33"));
    // the old model is only read
    QCOMPARE(old.findTable(dbnBusinessDB, c_sBills).recordCount(), 3);
}

// The no-op bases record their calls; the estimate-style base visits the measure items that carry
// the field.
void TestPrxUpdateJob::pluginBases()
{
    // The list is compared without a filter, so traces left by earlier tests must be dropped.
    PlatformTrace::clear();
    const KDSModel old = oldJob();
    TKWAndNEBBeforeUpdatePlugin before;
    // The trace shows a model by its version and the null model as null.
    before.doBeforeUpdate(nullptr, old, KDSModel(), 52300);
    TKWAndNEBBeforeUpdateInLoadPlugin inLoad;
    inLoad.doBeforeUpdateInload(nullptr, old, KDSModel(), 52300);
    TKWAndNEBAfterUpdateFuncDataInLoadPlugin funcData;
    // A version of -1 is traced as given.
    funcData.doAfterUpdateFuncDataInload(nullptr, old, KDSModel(), -1);
    QCOMPARE(PlatformTrace::entries(),
             (QStringList{QStringLiteral("TKWAndNEBBeforeUpdatePlugin::doBeforeUpdate(model 5.2300.2.527, null, 52300)"),
                          QStringLiteral("TKWAndNEBBeforeUpdateInLoadPlugin::doBeforeUpdateInload(model 5.2300.2.527, null, 52300)"),
                          QStringLiteral("TKWAndNEBAfterUpdateFuncDataInLoadPlugin::doAfterUpdateFuncDataInload(model 5.2300.2.527, null, -1)")}));

    KDSModel job = KDSModel::create();
    KDSTable measures = addTable(job.addDatabase(dbnBusinessDB), ptnCSXMMeasureItem, QStringLiteral("MeasureItemID:i JL_ContractOrgRate:f"));
    for (int id : {4, 5, 6}) {
        KDSRecord row = measures.newRecord();
        row.setID(id);
        // Item 5 has no rate, so the base class must pass it by and visit 4 and 6.
        if (id != 5)
            row.setValue(QStringLiteral("JL_ContractOrgRate"), 1.5);
        measures.append(row);
    }
    EstiPlugin esti;
    // The null provider shows that the records are found through the job model alone.
    esti.doAfterJobUpdate(nullptr, job);
    QCOMPARE(esti.visited, (QList<int>{4, 6}));
    EstiPlugin none;
    none.doAfterJobUpdate(nullptr, oldJob()); // no measure items: nothing
    QVERIFY(none.visited.isEmpty());
}

QTEST_GUILESS_MAIN(TestPrxUpdateJob)
#include "tst_prxupdatejob.moc"
