/*
 * Opens contract job files and checks what comes out of them and what happens to the file on disk:
 * plain reads, upgrades of older files, failures on the way, the hash kept in an ini beside the
 * job, and the sample project from reader to job service. The upgrade is steered by one
 * UpgradeScript per reader, which a test fills before read() and inspects afterwards.
 * ScriptedReader passes it to the ScriptedUpdateService it creates, and that passes it on to its
 * ScriptedHandler. Tests work on files in temporary folders and compare bytes before and after to
 * show when a file must stay untouched.
 */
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
#include "PRXMutex.h"
#include "PRXNameConsts.h"
#include "PRXNewJobUpdateService.h"
#include "PRXProgramVersion.h"
#include "PRXUpdateNewJobModelHandler.h"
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
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

// Has to count as outdated next to c_sPRXProgramVersion, since that difference is what makes
// read() start an upgrade.
const QString c_sOldVersion = QStringLiteral("5.2300.1.0");

// A file that can't be opened gives the same empty array as an empty file, so comparing two
// results means something only when the file is known to exist.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shows nothing; its address is what matters, as upgradeOutcomes checks that the form set on the
// reader reaches the update service.
class SilentProgressForm : public IPRXProgressForm
{
public:
    void start(const QString &) override {}
    void setProgress(const QString &, int) override {}
    void finish() override {}
};

// TKW_DATA_ROOT is a string literal macro, so the compiler joins it with the path that follows.
const QString c_sTemplate = QStringLiteral(TKW_DATA_ROOT "/Region/DemoRegion/Standard/KDSFiles/Templates/TKWHTJob.KDS");

// How a scripted upgrade ends, and what the update service was given; it outlives the service.
struct UpgradeScript
{
    QString templet = QStringLiteral("contract"); // "contract" (the contract job template), "empty" or "null"
    bool sameModel = false;  // the handler finds the template unchanged
    QString failAt;          // "loadPlugins", "template" or "load": where it throws; empty: nowhere
    QString failure;         // "prx" or "kds"
    int failureCode = 0;
    // The %1 must come through literally. A caller that put this text into a larger message with
    // arg() could replace it, and the expected messages would no longer match.
    QString failureMessage = QStringLiteral("template %1 missing");

    // The fields from here on are results, written by the scripted classes while read() runs.
    int created = 0;
    // Set by the destructor of the service, so a test can tell that the service is gone once
    // read() has returned or thrown.
    bool deleted = false;
    bool pluginsLoaded = false;
    // Differs from -1, the id of a reader that was given none, so finding -1 here proves that the
    // service really asked for the id.
    int jobID = -100;
    KDSModel oldModel;
    IPRXProgressForm *progressForm = nullptr;
    int updateType = -1;
    bool undone = false;

    // Does nothing unless the step is the one named in failAt, so a script left at its defaults
    // runs through. A failure other than "kds" throws PRXException.
    void fail(const char *step) const
    {
        if (failAt != QLatin1String(step))
            return;
        if (failure == QLatin1String("kds"))
            throw KDSException(failureMessage, failureCode);
        throw PRXException(failureMessage, failureCode);
    }
};

class ScriptedHandler : public PRXUpdateNewJobModelHandler
{
public:
    // Keeps a plain pointer to the script, which therefore has to outlive the handler.
    ScriptedHandler(UpgradeScript *script, PRXMutex *mutex, IPRXJobDataProvider *provider,
                    PRXNewJobUpdateService *service)
        : PRXUpdateNewJobModelHandler(1, mutex, nullptr, provider, service, nullptr)
        , m_script(script)
    {
    }
    // Answering false takes the branch in which the old model is kept instead of being loaded into
    // the template.
    bool isModelHashChanged() override { return !m_script->sameModel; }
    // This step comes after the template was fetched, so a failure here finds the undo action
    // already registered.
    void afterLoadStateData(int) override { m_script->fail("load"); }

private:
    UpgradeScript *m_script;
};

// The framework's job update service with a template and a handler the test chooses.
class ScriptedUpdateService : public PRXNewJobUpdateService
{
public:
    ScriptedUpdateService(UpgradeScript *script, IPRXContextService *context, IPRXJobDataProvider *provider,
                          VNOList<IVNOServicePluginFacade *> *plugins)
        : PRXNewJobUpdateService(context, provider, plugins)
        , m_script(script)
    {
    }
    // Writes to the script at destruction, so the script must still be alive then; the tests
    // declare it before the reader.
    ~ScriptedUpdateService() override { m_script->deleted = true; }

protected:
    // Runs before the template is asked for. A failure here therefore leaves nothing to undo,
    // which upgradeFailures relies on.
    void doRegistCommonPluginsBeforeRigons() override
    {
        m_script->pluginsLoaded = true;
        m_script->fail("loadPlugins");
    }
    // Records all that the framework hands over before any scripted failure can throw, so the
    // values can be checked for failing runs too.
    KDSModel getNewJobTempletModel(KDSModel oldModel, int updateType) override
    {
        m_script->jobID = getJobID();
        m_script->oldModel = oldModel;
        m_script->progressForm = getPopupProgressForm();
        m_script->updateType = updateType;
        // as a handler records a template hash it wrote beside the file
        UpgradeScript *script = m_script;
        // Registered ahead of the "template" failure, or that failure would have nothing to undo.
        // The lambda captures the script pointer, not this, so it depends on no member of the
        // service when it runs.
        addUndoOnFailure([script] { script->undone = true; });
        m_script->fail("template");
        if (m_script->templet == QLatin1String("contract"))
            return KDSModel::loadFromFile(c_sTemplate);
        // "empty" gives a model that exists but holds no data, "null" gives no model at all; both
        // have to end as a failed upgrade.
        return m_script->templet == QLatin1String("empty") ? KDSModel::create() : KDSModel();
    }
    PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *mutex) override
    {
        return new ScriptedHandler(m_script, mutex, getJobDataProvider(), this);
    }

private:
    UpgradeScript *m_script;
};

// The reader with its upgrade scripted, and its protected hooks reachable.
class ScriptedReader : public TKWHTJobProjectReader
{
public:
    ScriptedReader(IPRXContextService *context, VNOList<IVNOServicePluginFacade *> *plugins, UpgradeScript *script)
        : TKWHTJobProjectReader(context, plugins)
        , m_script(script)
    {
    }
    using TKWHTJobProjectReader::createJobDataProvider;

protected:
    // Counts the calls, so a count of 0 proves that no upgrade was attempted. The unique_ptr hands
    // the service to the reader, which has to release it on success and on failure.
    std::unique_ptr<PRXNewJobUpdateService> createUpdateService(IPRXJobDataProvider *provider) override
    {
        ++m_script->created;
        return std::make_unique<ScriptedUpdateService>(m_script, getContextService(), provider, getServicePluginList());
    }

private:
    UpgradeScript *m_script;
};

// Declared ahead of the reader in every test, so that the context and plug-in list are destroyed
// after the reader that was given their addresses.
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
    // QVERIFY can't be used in a function that returns a value, because it leaves with a bare
    // return; qFatal stops the run instead.
    if (!tkwtest::saveModel(model, path, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

// The sample's first contract file as a file of an older data model, as a user's older project holds it.
QString writeOldContractFile(const QString &folder)
{
    // Only the version number is set back; the bills stay those of the sample, so quantities can
    // be compared before and after the upgrade.
    KDSModel model = KDSModel::loadFromFile(QStringLiteral(TKW_MEASUREMENT_SAMPLE "/KDSFiles/HT3.KDS"));
    model.setVersion(c_sOldVersion);
    const QString path = folder + QStringLiteral("/HT3.KDS");
    QString error;
    if (!tkwtest::saveModel(model, path, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

// The quantity of every sub-item and measure bill by table and record id.
QMap<QString, double> billQuantities(const KDSModel &model)
{
    QMap<QString, double> quantities;
    // The table name is part of the key, as in "FBFX:BQItem/12", because the two tables may use
    // the same record id.
    for (const QString &table : {QStringLiteral("FBFX:BQItem"), QStringLiteral("CSXM:MeasureItem")}) {
        const KDSTable bills = model.findTable(dbnBusinessDB, table);
        for (int i = 0; i < bills.recordCount(); ++i)
            quantities.insert(table + QLatin1Char('/') + QString::number(bills[i].id()), bills[i].asFloat(pfnQuantity));
    }
    return quantities;
}

// Passes every flag as false with a null model, so the tests differ only in file and password. The
// result is false for a missing file, while unreadable content throws KDSException.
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
    void failedSaveLeavesFile();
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
    // The three rows cover both values of readOnly, the id -1, and an empty, a plain and a
    // non-Latin password.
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
    // Nothing creates this file: the provider only has to carry the path.
    const QString file = QDir::tempPath() + QStringLiteral("/HT7.KDS");
    // The hook returns a plain pointer that the test owns from here on.
    std::unique_ptr<IPRXJobDataProvider> made(reader.createJobDataProvider(file, readOnly, password, jobID));
    auto *provider = dynamic_cast<TKWJobDataProvider *>(made.get());
    QVERIFY(provider);
    QVERIFY(dynamic_cast<ITKWJobDataProvider *>(made.get()));
    QCOMPARE(provider->getJobKDSFile(), file);
    QCOMPARE(provider->isReadOnly(), readOnly);
    QCOMPARE(provider->getJobID(), jobID);
    QCOMPARE(provider->getPassWord(), password);
    // The job id passed to the hook goes to the provider alone: in the row with node 7 the reader
    // itself still answers -1, as setHTJobID() was not called.
    QVERIFY(reader.isNeedUpdateSingleJob());
    QCOMPARE(reader.getHTJobID(), -1);
}

void tst_TKWHTJobReader::currentFileIsNotUpgraded()
{
    QTemporaryDir dir;
    // Written with the program's own version, so there is nothing to upgrade.
    const QString path = writeJobFile(dir.path(), QStringLiteral("HT3.KDS"), c_sPRXProgramVersion);
    const QByteArray before = fileBytes(path);
    Host host;
    UpgradeScript script;
    ScriptedReader reader(&host.context, host.plugins.list(), &script);
    QString password = QStringLiteral("pw");
    QVERIFY(reader.read(path, password, false, false, false, false, KDSModel(), nullptr, false, false, false));
    // The update service must not even be created for a current file, and the file must keep its
    // bytes.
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
    // An empty hash has to be stored as such; the read through the ini at the end tells it from a
    // key that isn't there.
    QTest::newRow("empty") << QString();
}

void tst_TKWHTJobReader::iniHashRoundTrip()
{
    QFETCH(QString, hash);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("HT7.KDS"));
    {
        // The inner scope destroys this provider before the next one reads, so the second value
        // can't come from a cache in the first.
        TKWJobDataProvider provider(file, false, 7);
        provider.setINPRXHash(hash);
        QCOMPARE(provider.getINPRXHash(), hash);
    }
    // on disk, beside the job file, and read back by a provider of its own
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("HTConfig.ini"))));
    TKWJobDataProvider again(file, true, 7);
    QCOMPARE(again.getINPRXHash(), hash);
    // Job id 7 gives the section Job7. The fallback "missing" makes the empty row meaningful: it
    // would come back if the key had never been written.
    QCOMPARE(again.getHTConfigIniFile()->readString(QStringLiteral("Job7"), QStringLiteral("INPRXHash"),
                                                    QStringLiteral("missing")),
             hash);
}

void tst_TKWHTJobReader::iniHashDefaultsAndPlaces()
{
    QTemporaryDir dir;
    TKWJobDataProvider provider(dir.filePath(QStringLiteral("HT7.KDS")), false, 7);
    // No ini exists yet, and asking for the hash gives an empty string instead of an error.
    QCOMPARE(provider.getINPRXHash(), QString());
    PRXIniFile *ini = provider.getHTConfigIniFile();
    QVERIFY(ini);
    // Repeated calls return the same object, so callers share one ini instance per provider.
    QCOMPARE(provider.getHTConfigIniFile(), ini);
    QCOMPARE(QDir::cleanPath(ini->fileName()), QDir::cleanPath(dir.filePath(QStringLiteral("HTConfig.ini"))));

    provider.setINPRXHash(QStringLiteral("contract"));
    // a key of its own section, apart from the job's template hash in the job configuration ini
    TKWJobDataProvider otherJob(dir.filePath(QStringLiteral("HT8.KDS")), false, 8);
    // Job 8 lies in the same folder and so shares HTConfig.ini, yet finds no hash, because its
    // values are in its own section.
    QCOMPARE(otherJob.getINPRXHash(), QString());
    // The template hash has its own place: it stays empty after setINPRXHash(), and no Config.ini
    // appears beside the job.
    QCOMPARE(provider.getTemplateHash(), QString());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Config.ini"))));

    // a job moved to another folder keeps its hash beside its new file
    QTemporaryDir moved;
    // The ini object obtained above belongs to the old folder. The provider has to let go of it
    // when the path changes, or the next write would land beside the old file.
    provider.setJobKDSFile(moved.filePath(QStringLiteral("HT7.KDS")));
    QCOMPARE(provider.getINPRXHash(), QString());
    provider.setINPRXHash(QStringLiteral("moved"));
    QVERIFY(QFile::exists(moved.filePath(QStringLiteral("HTConfig.ini"))));
    // A new provider on the old path still reads "contract", so the write after the move did not
    // touch the first folder.
    QCOMPARE(TKWJobDataProvider(dir.filePath(QStringLiteral("HT7.KDS")), false, 7).getINPRXHash(),
             QStringLiteral("contract"));
}

void tst_TKWHTJobReader::iniHashWithoutFile()
{
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    // With an empty job path, a relative HTConfig.ini would land in the current folder. Working in
    // an empty temporary folder makes such a stray file visible.
    QVERIFY(QDir::setCurrent(dir.path()));
    TKWJobDataProvider provider(QString(), false, 7);
    QVERIFY(!provider.getHTConfigIniFile());
    QCOMPARE(provider.getINPRXHash(), QString());
    // Reading without an ini falls back to an empty hash, but writing throws, since the value
    // would otherwise be lost silently.
    QVERIFY_EXCEPTION_THROWN(provider.setINPRXHash(QStringLiteral("x")), PRXException);
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // Goes back before the temporary folder is removed at the end of the function.
    QVERIFY(QDir::setCurrent(cwd));
}

void tst_TKWHTJobReader::upgradeOutcomes_data()
{
    QTest::addColumn<bool>("sameModel");
    QTest::addColumn<int>("htJobID");
    // An id of -1 means that setHTJobID() is not called, so this row covers the default of the
    // reader.
    QTest::newRow("loaded into the template, no job id set") << false << -1;
    QTest::newRow("loaded into the template, job id 3") << false << 3;
    QTest::newRow("same model: updateJob answers false") << true << 3;
}

void tst_TKWHTJobReader::upgradeOutcomes()
{
    QFETCH(bool, sameModel);
    QFETCH(int, htJobID);
    QTemporaryDir dir;
    const QString path = writeOldContractFile(dir.path());
    const QMap<QString, double> quantities = billQuantities(KDSModel::loadFromFile(path));
    // Guards the comparisons below: two empty maps would be equal and prove nothing.
    QVERIFY(quantities.size() == 5);
    Host host;
    UpgradeScript script;
    script.sameModel = sameModel;
    SilentProgressForm form;
    {
        // The block ends the life of this reader before the file is loaded again, so what is
        // checked afterwards is what reached the disk.
        ScriptedReader reader(&host.context, host.plugins.list(), &script);
        reader.setUpdateProgressForm(&form);
        if (htJobID != -1)
            reader.setHTJobID(htJobID);
        QVERIFY(readFile(reader, path));

        QCOMPARE(script.created, 1);
        // The service is already destroyed when read() returns, not only when the reader goes.
        QVERIFY(script.deleted);
        QVERIFY(script.pluginsLoaded);
        QCOMPARE(script.jobID, htJobID);
        // The service was given the old model with its old version still on it, even though the
        // model handed out in the end may carry the new one.
        QCOMPARE(script.oldModel.version(), c_sOldVersion);
        QCOMPARE(script.progressForm, static_cast<IPRXProgressForm *>(&form));
        QCOMPARE(script.updateType, 1);
        // The registered undo belongs to failures only; a successful upgrade keeps what was
        // written beside the file.
        QVERIFY(!script.undone);
        const KDSModel model = reader.getJobModel();
        // Holds for both branches: the bills are carried over into the template, or the old model
        // is kept with them.
        QCOMPARE(billQuantities(model), quantities);
        QVERIFY(!model.hasCommand());
        // the same-model path keeps the old model, and with it the old version
        QCOMPARE(model.version(), sameModel ? c_sOldVersion : c_sPRXProgramVersion);
        std::unique_ptr<IPRXJobDataProvider> provider(reader.getJobDataProvider());
    }
    // written to the contract file, whose bills are as they were
    const KDSModel saved = KDSModel::loadFromFile(path);
    QCOMPARE(billQuantities(saved), quantities);
    QCOMPARE(saved.version(), sameModel ? c_sOldVersion : c_sPRXProgramVersion);

    // a second open: an upgraded file is current and read as it is; the other takes the same path again
    UpgradeScript second;
    second.sameModel = sameModel;
    const QByteArray before = fileBytes(path);
    ScriptedReader reader(&host.context, host.plugins.list(), &second);
    QVERIFY(readFile(reader, path));
    QCOMPARE(second.created, sameModel ? 1 : 0);
    QCOMPARE(billQuantities(reader.getJobModel()), quantities);
    // Checked for the upgraded file alone, since the other one goes through the upgrade again and
    // its bytes are not part of what is promised.
    if (!sameModel)
        QCOMPARE(fileBytes(path), before);
    std::unique_ptr<IPRXJobDataProvider> provider(reader.getJobDataProvider());
}

// The first four columns fill the script; the expected ones describe the exception that read()
// must let out.
void tst_TKWHTJobReader::upgradeFailures_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("templet");
    QTest::addColumn<QString>("expectedType");
    QTest::addColumn<int>("expectedCode");
    QTest::addColumn<QString>("expectedMessage");

    const QString failed = QStringLiteral("工程文件数据升级失败!\r\n");
    const QString m = QStringLiteral("template %1 missing");
    // Code 1007 is the one PRXException code in these rows that keeps its own number and text,
    // with no prefix added.
    QTest::newRow("PRXException 1007 passes unchanged")
        << "template" << "prx" << 1007 << "contract" << "prx" << 1007 << m;
    // Here 42 turns into 1006 and the text becomes the prefix followed by "template %1 missing".
    // The QString(...) makes the value fit the column type even if + yields a string builder.
    QTest::newRow("PRXException of another code becomes 1006")
        << "template" << "prx" << 42 << "contract" << "prx" << 1006 << QString(failed + m);
    QTest::newRow("PRXException while the plug-ins load")
        << "loadPlugins" << "prx" << 3 << "contract" << "prx" << 1006 << QString(failed + m);
    QTest::newRow("PRXException 1007 while the data load")
        << "load" << "prx" << 1007 << "contract" << "prx" << 1007 << m;
    // KDSException is passed on as it is from either step: 9 stays 9 here, and 2 stays 2 in the
    // next row.
    QTest::newRow("KDSException passes unchanged") << "load" << "kds" << 9 << "contract" << "kds" << 9 << m;
    QTest::newRow("KDSException while the plug-ins load")
        << "loadPlugins" << "kds" << 2 << "contract" << "kds" << 2 << m;
    // No failure is scripted here; the missing template itself must raise the error. The empty
    // expected message tells the test to check the prefix and that more text follows.
    QTest::newRow("no template") << "" << "" << 0 << "null" << "prx" << 1006 << QString();
    QTest::newRow("empty new model is never saved") << "" << "" << 0 << "empty" << "prx" << 1006 << QString();
}

void tst_TKWHTJobReader::upgradeFailures()
{
    QFETCH(QString, failAt);
    QFETCH(QString, failure);
    QFETCH(int, code);
    QFETCH(QString, templet);
    QFETCH(QString, expectedType);
    QFETCH(int, expectedCode);
    QFETCH(QString, expectedMessage);

    QTemporaryDir dir;
    const QString path = writeOldContractFile(dir.path());
    const QByteArray before = fileBytes(path);
    Host host;
    UpgradeScript script;
    script.failAt = failAt;
    script.failure = failure;
    script.failureCode = code;
    script.templet = templet;
    ScriptedReader reader(&host.context, host.plugins.list(), &script);

    // Stays empty if nothing is thrown, and then the first comparison fails, so a silent success
    // can't pass.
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
    // The prefix has 13 characters, 11 up to the exclamation mark plus the line break, so a size
    // above 13 means that a reason follows it.
    if (expectedMessage.isEmpty())
        QVERIFY2(message.startsWith(QStringLiteral("工程文件数据升级失败!\r\n")) && message.size() > 13, qPrintable(message));
    else
        QCOMPARE(message, expectedMessage);
    // the update service is gone, what it wrote beside the file is taken back, and the contract file
    // is as it was, byte for byte
    QCOMPARE(script.created, 1);
    QVERIFY(script.deleted);
    // The undo is registered while the template is fetched, which comes after the plug-ins. It
    // therefore runs in every row except those that fail in "loadPlugins".
    QCOMPARE(script.undone, failAt != QLatin1String("loadPlugins"));
    QCOMPARE(fileBytes(path), before);
    // A failed upgrade must not leave the old or a half-filled model in the reader.
    QVERIFY(reader.getJobModel().isNull());
}

void tst_TKWHTJobReader::upgradeUnavailableLeavesFile()
{
    // the framework's own job update service has no contract template to upgrade into
    QTemporaryDir dir;
    const QString path = writeOldContractFile(dir.path());
    const QByteArray before = fileBytes(path);
    Host host;
    // The plain reader, without a script, so this covers the update service it creates by itself.
    TKWHTJobProjectReader reader(&host.context, host.plugins.list());
    try {
        readFile(reader, path);
        // Reached only when read() returns normally, whether with true or false; an old file has
        // to end in an exception here.
        QFAIL("an old contract job file was read without an upgrade");
    } catch (const PRXException &e) {
        QCOMPARE(e.getCode(), c_nHTJobUpdateFailedCode);
        QVERIFY(e.getMessage().startsWith(QStringLiteral("工程文件数据升级失败!\r\n")));
    }
    QCOMPARE(fileBytes(path), before);
    QVERIFY(reader.getJobModel().isNull());
}

void tst_TKWHTJobReader::failedSaveLeavesFile()
{
    QTemporaryDir dir;
    const QString path = writeOldContractFile(dir.path());
    const QByteArray before = fileBytes(path);
    Host host;
    UpgradeScript script;
    ScriptedReader reader(&host.context, host.plugins.list(), &script);
    // the disk fills while the upgraded model is written
    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process once a write passes the size limit. While it is ignored,
    // the write fails with an error that the engine can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
    // without privileges. Any file growing beyond 1024 bytes now fails.
    limited.rlim_cur = rlim_t(1024);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString message;
    try {
        readFile(reader, path);
    } catch (const KDSException &e) {
        message = e.getMessage();
    }
    // Both settings apply to the whole process, so they are put back before the checks, which may
    // leave the function early or write to a log file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // the engine's failure reaches the caller as it is
    QVERIFY2(message.contains(QStringLiteral("HT3.KDS")), qPrintable(message));
    QVERIFY(script.deleted);
    // Saving still belongs to the upgrade: a failure this late takes back what was written beside
    // the file, just as an earlier one does.
    QVERIFY(script.undone);
    // The old content survives a write that broke off partway, so the job file can't have been
    // overwritten in place.
    QCOMPARE(fileBytes(path), before);
    QVERIFY(reader.getJobModel().isNull());
}

namespace {
// Qt takes a plain function as message handler, which can't capture anything, so the list is
// reached through this pointer. It is null outside the one test that collects.
QStringList *g_messages = nullptr;
void collectMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The category comes first in each entry, so the later search for "tkw" finds messages by
    // category too. It may be null and is then replaced by an empty text.
    if (g_messages)
        g_messages->append(QLatin1String(context.category ? context.category : "") + QLatin1Char(' ') + message);
}
} // namespace

void tst_TKWHTJobReader::passwordIsNeverLogged()
{
    const QString password = QStringLiteral("Pa55-合同");
    QTemporaryDir dir;
    // Both paths are covered, a current file that is merely read and an old one that is upgraded;
    // two folders are needed because both files are named HT3.KDS.
    const QString current = writeJobFile(dir.path(), QStringLiteral("HT3.KDS"), c_sPRXProgramVersion);
    QTemporaryDir oldDir;
    const QString old = writeOldContractFile(oldDir.path());
    Host host;
    QStringList messages;
    g_messages = &messages;
    // Debug output is switched on for all categories, since a password could slip into the most
    // detailed messages as well.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    {
        // Readers and providers are destroyed inside this block, while the handler is still
        // installed, so messages from their destructors are collected too.
        UpgradeScript script;
        ScriptedReader reader(&host.context, host.plugins.list(), &script);
        QVERIFY(readFile(reader, current, password));
        std::unique_ptr<IPRXJobDataProvider> first(reader.getJobDataProvider());
        QVERIFY(readFile(reader, old, password));
        std::unique_ptr<IPRXJobDataProvider> second(reader.getJobDataProvider());
        // Shows that the password really travelled through the upgrade, so its absence from the
        // messages is no accident.
        QCOMPARE(second->getPassWord(), password);
    }
    // The handler goes before the pointer is cleared and the list is destroyed, so no late message
    // can reach a dead list.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    g_messages = nullptr;
    // Without at least one message from the code under test, the loop below would pass without
    // having checked anything.
    QVERIFY2(messages.filter(QStringLiteral("tkw")).size() > 0, "the upgrade logged nothing: the check saw nothing");
    for (const QString &message : qAsConst(messages))
        QVERIFY2(!message.contains(password), qPrintable(message));
}

void tst_TKWHTJobReader::unreadableFileLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // Empty content is the marker for creating no file at all.
    QTest::newRow("missing") << QByteArray();
    // Begins like a model file but breaks off, so it fails while being parsed, unlike the next
    // row, which doesn't even begin like one.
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
    // A missing file is an ordinary negative answer; a file that exists but can't be understood
    // throws and keeps its bytes.
    if (content.isEmpty()) {
        QVERIFY(!readFile(reader, path));
    } else {
        QVERIFY_EXCEPTION_THROWN(readFile(reader, path), KDSException);
        QCOMPARE(fileBytes(path), content);
    }
    // No version could be read, so no upgrade may be started on such a file.
    QCOMPARE(script.created, 0);
    QVERIFY(reader.getJobModel().isNull());
}

void tst_TKWHTJobReader::sampleContractJobs_data()
{
    // The number is both the id of the bid node and part of the file names: 3 stands for HT3.KDS
    // and Job3.KDS.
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
    // Works on a copy, so the shared sample stays as it is even if the code under test writes to
    // its file.
    QVERIFY(QFile::copy(folder + QStringLiteral("HT%1.KDS").arg(unit), contractFile));
    const QByteArray before = fileBytes(contractFile);
    const KDSModel bid = KDSModel::loadFromFile(QStringLiteral(TKW_MEASUREMENT_SAMPLE) + QStringLiteral("/DemoProject.KDS"));
    const KDSRecord node = bid.findTable(dbnBusinessDB, ptnBidNode).findByID(unit);
    QVERIFY(!node.isNull());

    Host host;
    // Here the reader and the job service come from the facade, with no script in between, as they
    // would in the program.
    TKWServiceFacade facade(&host.context, host.plugins.list());
    std::unique_ptr<ITKWHTJobProjectReader> reader(facade.createJobHTProjectReader());
    // Sets the same id as that of the bid node the job service is created for below.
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
    // Counts the rows compared; if both tables were empty, every check in the loops would be
    // skipped and the test would pass for nothing.
    int bills = 0;
    for (const QString &table : {QStringLiteral("FBFX:BQItem"), QStringLiteral("CSXM:MeasureItem")}) {
        const KDSTable measured = measurement.findTable(dbnBusinessDB, table);
        const KDSTable contracted = contract.findTable(dbnBusinessDB, table);
        // With equal counts and a contract row found for each measured id, no extra contract row
        // can go unnoticed.
        QCOMPARE(contracted.recordCount(), measured.recordCount());
        for (int i = 0; i < measured.recordCount(); ++i) {
            const KDSRecord row = measured.record(i);
            const KDSRecord contractRow = contracted.findByID(row.id());
            QVERIFY2(!contractRow.isNull(), qPrintable(table));
            // QCOMPARE treats floating point values as equal when they differ only by rounding.
            QCOMPARE(contractRow.asFloat(QStringLiteral("Quantity")), row.asFloat(QStringLiteral("JL_ContractQuantity")));
            ++bills;
        }
    }
    QVERIFY(bills > 0);
    // Closes the job before the bytes are compared, so that anything written on closing would show
    // up too.
    job.reset();
    // reading and opening write nothing
    QCOMPARE(fileBytes(contractFile), before);
}

// Needs no display, as the progress form used in these tests draws nothing.
QTEST_GUILESS_MAIN(tst_TKWHTJobReader)
#include "tst_tkwhtjobreader.moc"
