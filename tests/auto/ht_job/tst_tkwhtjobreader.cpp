#include "FakeContextService.h"
#include "FakePluginList.h"
#include "IPRXProgressForm.h"
#include "ITKWHTJobProjectService.h"
#include "KDSException.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "ModelFiles.h"
#include "PRXException.h"
#include "PRXIniFile.h"
#include "PRXNameConsts.h"
#include "PRXProgramVersion.h"
#include "TKWConsts.h"
#include "TKWHTJobProjectReader.h"
#include "TKWHTJobService.h"
#include "TKWHTMultiCommandLog.h"
#include "TKWJobDataProvider.h"
#include "TKWServiceFacade.h"
#include "TestModels.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString c_sOldVersion = QStringLiteral("5.2300.1.0");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SilentProgressForm : public IPRXProgressForm
{
public:
    void start(const QString &) override {}
    void setProgress(const QString &, int) override {}
    void finish() override {}
};

// What a fake upgrade was given and how it ends; shared with the test, which outlives the step.
struct UpgradeScript
{
    QString failAt;          // the call that throws; empty: none
    QString failure;         // "prx" or "kds"
    int failureCode = 0;
    QString failureMessage;
    bool updateResult = true;
    QString newModel = QStringLiteral("full"); // "full", "empty" or "null"

    // what the step saw
    int created = 0;
    bool deleted = false;
    int jobID = -100;
    bool pluginsLoaded = false;
    KDSModel oldModel;
    IPRXProgressForm *progressForm = nullptr;
    int updateType = -1;
    KDSModel made;
};

class FakeUpdateStep;

// The reader with the upgrade replaced by a script, and its protected hooks reachable.
class ScriptedReader : public TKWHTJobProjectReader
{
public:
    ScriptedReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins, UpgradeScript *script)
        : TKWHTJobProjectReader(context, plugins)
        , m_script(script)
    {
    }
    using TKWHTJobProjectReader::createJobDataProvider;
    using TKWHTJobProjectReader::UpdateStep;

protected:
    std::unique_ptr<UpdateStep> createUpdateService(IPRXJobDataProvider *provider) override;

private:
    UpgradeScript *m_script;
};

class FakeUpdateStep : public ScriptedReader::UpdateStep
{
public:
    explicit FakeUpdateStep(UpgradeScript *script) : m_script(script) {}
    ~FakeUpdateStep() override { m_script->deleted = true; }

    void setJobID(int jobID) override
    {
        fail(QStringLiteral("setJobID"));
        m_script->jobID = jobID;
    }
    void loadPlugins() override
    {
        fail(QStringLiteral("loadPlugins"));
        m_script->pluginsLoaded = true;
    }
    void setOldProjModel(KDSModel model) override { m_script->oldModel = model; }
    void setPopupProgressForm(IPRXProgressForm *progressForm) override { m_script->progressForm = progressForm; }
    bool updateJob(int updateType, QMutex *mutex, QString &) override
    {
        m_script->updateType = mutex ? -2 : updateType;
        fail(QStringLiteral("updateJob"));
        if (m_script->newModel == QLatin1String("full")) {
            KDSModel model = tkwtest::jobModel();
            model.setVersion(c_sPRXProgramVersion);
            // the upgrade's own changes, recorded as a command that must not become an undo step
            KDSTable option = model.findTable(dbnBusinessDB, QStringLiteral("Option"));
            model.beginUpdate();
            KDSRecord row = option.newRecord();
            option.append(row);
            model.endUpdate();
            m_script->made = model;
        } else if (m_script->newModel == QLatin1String("empty")) {
            m_script->made = KDSModel::create();
        }
        return m_script->updateResult;
    }
    KDSModel getNewProjModel() override
    {
        fail(QStringLiteral("getNewProjModel"));
        return m_script->made;
    }

    void fail(const QString &step) const
    {
        if (m_script->failAt != step)
            return;
        if (m_script->failure == QLatin1String("kds"))
            throw KDSException(m_script->failureMessage, m_script->failureCode);
        throw PRXException(m_script->failureMessage, m_script->failureCode);
    }

private:
    UpgradeScript *m_script;
};

std::unique_ptr<ScriptedReader::UpdateStep> ScriptedReader::createUpdateService(IPRXJobDataProvider *)
{
    ++m_script->created;
    auto step = std::make_unique<FakeUpdateStep>(m_script);
    step->fail(QStringLiteral("create"));
    return step;
}

struct Host
{
    tkwtest::FakeContextService context;
    tkwtest::FakePluginList plugins;
};

// A job file of the given version with one marker row in Option.
QString writeJobFile(const QString &folder, const QString &name, const QString &version)
{
    KDSModel model = tkwtest::jobModel();
    model.setVersion(version);
    const QString path = folder + QLatin1Char('/') + name;
    QString error;
    if (!tkwtest::saveModel(model, path, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

bool readFile(IPRXJobProjectReader &reader, const QString &path, QString password = QString())
{
    return reader.read(path, password, false, false, false, false, KDSModel(), nullptr, false, false, false);
}

} // namespace

class tst_TKWHTJobReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createJobDataProvider_data();
    void createJobDataProvider();
    void currentFileIsNotUpgraded();
    void iniHashRoundTrip_data();
    void iniHashRoundTrip();
    void iniHashDefaultsAndPlaces();
    void iniHashWithoutFile();
    void upgradeOutcomes_data();
    void upgradeOutcomes();
    void upgradeFailures_data();
    void upgradeFailures();
    void upgradeUnavailableLeavesFile();
    void passwordIsNeverLogged();
    void unreadableFileLeavesNothing_data();
    void unreadableFileLeavesNothing();
    void sampleContractJobs_data();
    void sampleContractJobs();
};

void tst_TKWHTJobReader::createJobDataProvider_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("jobID");
    QTest::addColumn<QString>("password");
    QTest::newRow("writable, no bid node, no password") << false << -1 << QString();
    QTest::newRow("read-only, node 7, password") << true << 7 << QStringLiteral("s3cret");
    QTest::newRow("chinese password") << false << 3 << QStringLiteral("合同密码");
}

void tst_TKWHTJobReader::createJobDataProvider()
{
    QFETCH(bool, readOnly);
    QFETCH(int, jobID);
    QFETCH(QString, password);
    Host host;
    UpgradeScript script;
    ScriptedReader reader(&host.context, host.plugins.list(), &script);
    const QString file = QDir::tempPath() + QStringLiteral("/HT7.KDS");
    std::unique_ptr<IPRXJobDataProvider> made(reader.createJobDataProvider(file, readOnly, password, jobID));
    auto *provider = dynamic_cast<TKWJobDataProvider *>(made.get());
    QVERIFY(provider);
    QVERIFY(dynamic_cast<ITKWJobDataProvider *>(made.get()));
    QCOMPARE(provider->getJobKDSFile(), file);
    QCOMPARE(provider->isReadOnly(), readOnly);
    QCOMPARE(provider->getJobID(), jobID);
    QCOMPARE(provider->getPassWord(), password);
    QVERIFY(reader.isNeedUpdateSingleJob());
    QCOMPARE(reader.getHTJobID(), -1);
}

void tst_TKWHTJobReader::currentFileIsNotUpgraded()
{
    QTemporaryDir dir;
    const QString path = writeJobFile(dir.path(), QStringLiteral("HT3.KDS"), c_sPRXProgramVersion);
    const QByteArray before = fileBytes(path);
    Host host;
    UpgradeScript script;
    ScriptedReader reader(&host.context, host.plugins.list(), &script);
    QString password = QStringLiteral("pw");
    QVERIFY(reader.read(path, password, false, false, false, false, KDSModel(), nullptr, false, false, false));
    QCOMPARE(script.created, 0);
    QVERIFY(!reader.getJobModel().isNull());
    QCOMPARE(fileBytes(path), before);
    std::unique_ptr<IPRXJobDataProvider> provider(reader.getJobDataProvider());
    QVERIFY(dynamic_cast<TKWJobDataProvider *>(provider.get()));
    QCOMPARE(provider->getPassWord(), QStringLiteral("pw"));
}

void tst_TKWHTJobReader::iniHashRoundTrip_data()
{
    QTest::addColumn<QString>("hash");
    QTest::newRow("hex digest") << QStringLiteral("9f86d081884c7d659a2feaa0c55ad015");
    QTest::newRow("chinese") << QStringLiteral("合同模板");
    QTest::newRow("empty") << QString();
}

void tst_TKWHTJobReader::iniHashRoundTrip()
{
    QFETCH(QString, hash);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("HT7.KDS"));
    {
        TKWJobDataProvider provider(file, false, 7);
        provider.setINPRXHash(hash);
        QCOMPARE(provider.getINPRXHash(), hash);
    }
    // on disk, beside the job file, and read back by a provider of its own
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("HTConfig.ini"))));
    TKWJobDataProvider again(file, true, 7);
    QCOMPARE(again.getINPRXHash(), hash);
    QCOMPARE(again.getHTConfigIniFile()->readString(QStringLiteral("Job7"), QStringLiteral("INPRXHash"),
                                                    QStringLiteral("missing")),
             hash);
}

void tst_TKWHTJobReader::iniHashDefaultsAndPlaces()
{
    QTemporaryDir dir;
    TKWJobDataProvider provider(dir.filePath(QStringLiteral("HT7.KDS")), false, 7);
    QCOMPARE(provider.getINPRXHash(), QString());
    PRXIniFile *ini = provider.getHTConfigIniFile();
    QVERIFY(ini);
    QCOMPARE(provider.getHTConfigIniFile(), ini);
    QCOMPARE(QDir::cleanPath(ini->fileName()), QDir::cleanPath(dir.filePath(QStringLiteral("HTConfig.ini"))));

    provider.setINPRXHash(QStringLiteral("contract"));
    // a key of its own section, apart from the job's template hash in the job configuration ini
    TKWJobDataProvider otherJob(dir.filePath(QStringLiteral("HT8.KDS")), false, 8);
    QCOMPARE(otherJob.getINPRXHash(), QString());
    QCOMPARE(provider.getTemplateHash(), QString());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Config.ini"))));

    // a job moved to another folder keeps its hash beside its new file
    QTemporaryDir moved;
    provider.setJobKDSFile(moved.filePath(QStringLiteral("HT7.KDS")));
    QCOMPARE(provider.getINPRXHash(), QString());
    provider.setINPRXHash(QStringLiteral("moved"));
    QVERIFY(QFile::exists(moved.filePath(QStringLiteral("HTConfig.ini"))));
    QCOMPARE(TKWJobDataProvider(dir.filePath(QStringLiteral("HT7.KDS")), false, 7).getINPRXHash(),
             QStringLiteral("contract"));
}

void tst_TKWHTJobReader::iniHashWithoutFile()
{
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    TKWJobDataProvider provider(QString(), false, 7);
    QVERIFY(!provider.getHTConfigIniFile());
    QCOMPARE(provider.getINPRXHash(), QString());
    QVERIFY_EXCEPTION_THROWN(provider.setINPRXHash(QStringLiteral("x")), PRXException);
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVERIFY(QDir::setCurrent(cwd));
}

void tst_TKWHTJobReader::upgradeOutcomes_data()
{
    QTest::addColumn<bool>("updateResult");
    QTest::addColumn<int>("htJobID");
    QTest::newRow("upgraded, no job id set") << true << -1;
    QTest::newRow("upgraded, job id 5") << true << 5;
    QTest::newRow("updateJob answers false") << false << 3;
}

void tst_TKWHTJobReader::upgradeOutcomes()
{
    QFETCH(bool, updateResult);
    QFETCH(int, htJobID);
    QTemporaryDir dir;
    const QString path = writeJobFile(dir.path(), QStringLiteral("HT3.KDS"), c_sOldVersion);
    Host host;
    UpgradeScript script;
    script.updateResult = updateResult;
    SilentProgressForm form;
    {
        ScriptedReader reader(&host.context, host.plugins.list(), &script);
        reader.setUpdateProgressForm(&form);
        if (htJobID != -1)
            reader.setHTJobID(htJobID);
        QVERIFY(readFile(reader, path));

        QCOMPARE(script.created, 1);
        QVERIFY(script.deleted);
        QCOMPARE(script.jobID, htJobID);
        QVERIFY(script.pluginsLoaded);
        QCOMPARE(script.oldModel.version(), c_sOldVersion);
        QCOMPARE(script.progressForm, static_cast<IPRXProgressForm *>(&form));
        QCOMPARE(script.updateType, 1);
        // the new model is the job model, also when updateJob answered false; it leaves an undo
        // step only then
        QCOMPARE(reader.getJobModel(), script.made);
        QCOMPARE(script.made.hasCommand(), !updateResult);
        std::unique_ptr<IPRXJobDataProvider> provider(reader.getJobDataProvider());
    }
    // written to the contract file: a second read takes the same-model path
    QCOMPARE(KDSModel::loadFromFile(path).version(), c_sPRXProgramVersion);
    UpgradeScript second;
    ScriptedReader reader(&host.context, host.plugins.list(), &second);
    QVERIFY(readFile(reader, path));
    QCOMPARE(second.created, 0);
    std::unique_ptr<IPRXJobDataProvider> provider(reader.getJobDataProvider());
}

void tst_TKWHTJobReader::upgradeFailures_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("newModel");
    QTest::addColumn<QString>("expectedType");
    QTest::addColumn<int>("expectedCode");
    QTest::addColumn<QString>("expectedMessage");

    const QString failed = QStringLiteral("工程文件数据升级失败!\r\n");
    const QString m = QStringLiteral("template %1 missing");
    QTest::newRow("PRXException 1007 passes unchanged") << "updateJob" << "prx" << 1007 << "full" << "prx" << 1007 << m;
    QTest::newRow("PRXException of another code becomes 1006")
        << "updateJob" << "prx" << 42 << "full" << "prx" << 1006 << QString(failed + m);
    QTest::newRow("PRXException while the service is made")
        << "create" << "prx" << -1 << "full" << "prx" << 1006 << QString(failed + m);
    QTest::newRow("PRXException while plug-ins load")
        << "loadPlugins" << "prx" << 3 << "full" << "prx" << 1006 << QString(failed + m);
    QTest::newRow("PRXException 1007 from getNewProjModel")
        << "getNewProjModel" << "prx" << 1007 << "full" << "prx" << 1007 << m;
    QTest::newRow("KDSException passes unchanged") << "updateJob" << "kds" << 9 << "full" << "kds" << 9 << m;
    QTest::newRow("KDSException while the job id is set") << "setJobID" << "kds" << 2 << "full" << "kds" << 2 << m;
    QTest::newRow("null new model is never saved")
        << "" << "" << 0 << "null" << "prx" << 1006 << QString();
    QTest::newRow("empty new model is never saved")
        << "" << "" << 0 << "empty" << "prx" << 1006 << QString();
}

void tst_TKWHTJobReader::upgradeFailures()
{
    QFETCH(QString, failAt);
    QFETCH(QString, failure);
    QFETCH(int, code);
    QFETCH(QString, newModel);
    QFETCH(QString, expectedType);
    QFETCH(int, expectedCode);
    QFETCH(QString, expectedMessage);

    QTemporaryDir dir;
    const QString path = writeJobFile(dir.path(), QStringLiteral("HT3.KDS"), c_sOldVersion);
    const QByteArray before = fileBytes(path);
    Host host;
    UpgradeScript script;
    script.failAt = failAt;
    script.failure = failure;
    script.failureCode = code;
    script.failureMessage = QStringLiteral("template %1 missing");
    script.newModel = newModel;
    ScriptedReader reader(&host.context, host.plugins.list(), &script);

    QString type;
    int caughtCode = 0;
    QString message;
    try {
        readFile(reader, path);
    } catch (const PRXException &e) {
        type = QStringLiteral("prx");
        caughtCode = e.getCode();
        message = e.getMessage();
    } catch (const KDSException &e) {
        type = QStringLiteral("kds");
        caughtCode = e.getCode();
        message = e.getMessage();
    }
    QCOMPARE(type, expectedType);
    QCOMPARE(caughtCode, expectedCode);
    if (expectedMessage.isEmpty())
        QVERIFY2(message.startsWith(QStringLiteral("工程文件数据升级失败!\r\n")) && message.size() > 13, qPrintable(message));
    else
        QCOMPARE(message, expectedMessage);
    // the update service is gone and the contract file is as it was, byte for byte
    QCOMPARE(script.created, 1);
    QVERIFY(script.deleted);
    QCOMPARE(fileBytes(path), before);
    QVERIFY(reader.getJobModel().isNull());
}

void tst_TKWHTJobReader::upgradeUnavailableLeavesFile()
{
    QTemporaryDir dir;
    const QString path = writeJobFile(dir.path(), QStringLiteral("HT3.KDS"), c_sOldVersion);
    const QByteArray before = fileBytes(path);
    Host host;
    TKWHTJobProjectReader reader(&host.context, host.plugins.list());
    try {
        readFile(reader, path);
        QFAIL("an old contract job file was read without an upgrade");
    } catch (const PRXException &e) {
        QCOMPARE(e.getCode(), c_nHTJobUpdateFailedCode);
        QVERIFY(e.getMessage().startsWith(QStringLiteral("工程文件数据升级失败!\r\n")));
    }
    QCOMPARE(fileBytes(path), before);
    QVERIFY(reader.getJobModel().isNull());
}

namespace {
QStringList *g_messages = nullptr;
void collectMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (g_messages)
        g_messages->append(QLatin1String(context.category ? context.category : "") + QLatin1Char(' ') + message);
}
} // namespace

void tst_TKWHTJobReader::passwordIsNeverLogged()
{
    const QString password = QStringLiteral("Pa55-合同");
    QTemporaryDir dir;
    const QString current = writeJobFile(dir.path(), QStringLiteral("HT3.KDS"), c_sPRXProgramVersion);
    const QString old = writeJobFile(dir.path(), QStringLiteral("HT4.KDS"), c_sOldVersion);
    Host host;
    QStringList messages;
    g_messages = &messages;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    {
        UpgradeScript script;
        script.updateResult = false;
        ScriptedReader reader(&host.context, host.plugins.list(), &script);
        QVERIFY(readFile(reader, current, password));
        std::unique_ptr<IPRXJobDataProvider> first(reader.getJobDataProvider());
        QVERIFY(readFile(reader, old, password));
        std::unique_ptr<IPRXJobDataProvider> second(reader.getJobDataProvider());
        QCOMPARE(second->getPassWord(), password);
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    g_messages = nullptr;
    QVERIFY2(messages.filter(QStringLiteral("tkw")).size() > 0, "the upgrade logged nothing: the check saw nothing");
    for (const QString &message : qAsConst(messages))
        QVERIFY2(!message.contains(password), qPrintable(message));
}

void tst_TKWHTJobReader::unreadableFileLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("truncated") << QByteArray("{\n    \"format\": \"KDS-JSON\",\n    \"formatVersion\": 1,\n");
    QTest::newRow("not a model") << QByteArray("HT contract");
}

void tst_TKWHTJobReader::unreadableFileLeavesNothing()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HT3.KDS"));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Host host;
    UpgradeScript script;
    ScriptedReader reader(&host.context, host.plugins.list(), &script);
    if (content.isEmpty()) {
        QVERIFY(!readFile(reader, path));
    } else {
        QVERIFY_EXCEPTION_THROWN(readFile(reader, path), KDSException);
        QCOMPARE(fileBytes(path), content);
    }
    QCOMPARE(script.created, 0);
    QVERIFY(reader.getJobModel().isNull());
}

void tst_TKWHTJobReader::sampleContractJobs_data()
{
    QTest::addColumn<int>("unit");
    QTest::newRow("Earthworks and foundations") << 3;
    QTest::newRow("Main structure") << 4;
    QTest::newRow("Landscaping (variation works)") << 5;
}

void tst_TKWHTJobReader::sampleContractJobs()
{
    QFETCH(int, unit);
    const QString folder = QStringLiteral(TKW_MEASUREMENT_SAMPLE) + QStringLiteral("/KDSFiles/");
    QTemporaryDir dir;
    const QString contractFile = dir.filePath(QStringLiteral("HT%1.KDS").arg(unit));
    QVERIFY(QFile::copy(folder + QStringLiteral("HT%1.KDS").arg(unit), contractFile));
    const QByteArray before = fileBytes(contractFile);
    const KDSModel bid = KDSModel::loadFromFile(QStringLiteral(TKW_MEASUREMENT_SAMPLE) + QStringLiteral("/DemoProject.KDS"));
    const KDSRecord node = bid.findTable(dbnBusinessDB, ptnBidNode).findByID(unit);
    QVERIFY(!node.isNull());

    Host host;
    TKWServiceFacade facade(&host.context, host.plugins.list());
    std::unique_ptr<ITKWHTJobProjectReader> reader(facade.createJobHTProjectReader());
    reader->setHTJobID(unit);
    QString password;
    QVERIFY(reader->read(contractFile, password, false, false, false, false, KDSModel(), nullptr, false, false, false));
    const KDSModel contract = reader->getJobModel();
    QVERIFY(!contract.isNull());
    std::unique_ptr<ITKWHTJobService> job(facade.createHTJobService(node));
    QVERIFY(job->open(reader->getJobDataProvider(), contract, contractFile, password, false, false));
    ITKWHTJobProjectService *projectService = job->getTKWHTJobProjectService();
    QVERIFY(projectService);
    QCOMPARE(projectService->getProjModel(), contract);
    QVERIFY(dynamic_cast<TKWJobDataProvider *>(projectService->getJobProvider()));
    QCOMPARE(projectService->getCommandLog()->getFileName(), c_sHTMultiCommandLogName);
    QCOMPARE(projectService->getProjectType(), c_nTKWProjType);

    // the contract job's quantities are the measurement job's contract quantities, row by row id
    const KDSModel measurement = KDSModel::loadFromFile(folder + QStringLiteral("Job%1.KDS").arg(unit));
    int bills = 0;
    for (const QString &table : {QStringLiteral("FBFX:BQItem"), QStringLiteral("CSXM:MeasureItem")}) {
        const KDSTable measured = measurement.findTable(dbnBusinessDB, table);
        const KDSTable contracted = contract.findTable(dbnBusinessDB, table);
        QCOMPARE(contracted.recordCount(), measured.recordCount());
        for (int i = 0; i < measured.recordCount(); ++i) {
            const KDSRecord row = measured.record(i);
            const KDSRecord contractRow = contracted.findByID(row.id());
            QVERIFY2(!contractRow.isNull(), qPrintable(table));
            QCOMPARE(contractRow.asFloat(QStringLiteral("Quantity")), row.asFloat(QStringLiteral("JL_ContractQuantity")));
            ++bills;
        }
    }
    QVERIFY(bills > 0);
    job.reset();
    // reading and opening write nothing
    QCOMPARE(fileBytes(contractFile), before);
}

QTEST_GUILESS_MAIN(tst_TKWHTJobReader)
#include "tst_tkwhtjobreader.moc"
