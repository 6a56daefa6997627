/*
 * Builds small KDSModel objects, writes them in the binary and JSON formats, reads them back and
 * compares the two models, then disturbs saves and loads to see what stays on the disk. The
 * builder functions in the unnamed namespace supply the models; the data functions pair them, or a
 * problem, with a format and the expected result. Failures are forced from outside by a file size
 * limit, a killed child process and replacement flush functions passed to
 * KDSModelFile::setSyncCall. Those replacements talk to the tests through global variables, which
 * a test sets before it installs one with SyncCallGuard. Each test row works in its own temporary
 * folder.
 */
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSModelDiff.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

using Builder = KDSModel (*)();
// Both types travel through QTest::addColumn and QFETCH, which keep values in QVariant; without
// these declarations the templates do not compile.
Q_DECLARE_METATYPE(Builder)
Q_DECLARE_METATYPE(KDSModelFile::Format)

namespace {

const QString c_business = QStringLiteral("BusinessDB");

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content. A check that fails here marks the test as failed but returns from
// this helper only, so the caller's body goes on. The data reaches the disk file at the latest
// when the local QFile is destroyed.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Gives a new schema on each call, so the tables built from it can be changed one by one. The
// field order counts: refusedSave takes field 1, which is Name.
KDSTableSchema itemSchema()
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("Name"), dtString);
    schema.addField(QStringLiteral("Qty"), dtFloat);
    schema.setPrimaryKey(QStringLiteral("ID"));
    return schema;
}

// Appends a row and returns it for chained setValue calls. Table and record act as handles: the
// table is passed by value and the row is filled after the append, yet both changes show in the
// caller's model. An id that the table already holds ends in a KDSException, which
// loadedModelWorksAsBefore relies on.
KDSRecord addRow(KDSTable table, int id)
{
    KDSRecord record = table.newRecord();
    // Zero means that no id is set, and the table gives one from the model's counter.
    if (id > 0)
        record.setID(id);
    table.append(record);
    return record;
}

// ---- models of the round-trip table -----------------------------------------------------------

KDSModel emptyModel()
{
    return KDSModel::create();
}

// Covers order and naming: a database without tables, tables with and without a prefix, and table
// kinds that are left at the default, named by a constant or given as 3.
KDSModel databasesAndTablesInOrder()
{
    KDSModel model = KDSModel::create();
    KDSDatabase business = model.addDatabase(c_business);
    model.addDatabase(QStringLiteral("ProjectDB"));
    model.addDatabase(QStringLiteral("EmptyDB"));
    business.addTable(itemSchema(), QStringLiteral("FBFX"), QStringLiteral("BQItem"));
    business.addTable(itemSchema(), QString(), QStringLiteral("Option"), c_nKDSPropTableKind);
    business.addTable(itemSchema(), QStringLiteral("QTXM"), QStringLiteral("ExtraExpenseDict"), 3);
    // Databases are indexed in the order they were added, so 1 is ProjectDB. Its table is added
    // after those of BusinessDB.
    model.database(1).addTable(itemSchema(), QStringLiteral("Bid"), QStringLiteral("BidNode"));
    return model;
}

// Every field kind and type, master references, a null expression, two levels of nested schemas,
// custom macros with all six parts and index fields.
KDSModel fullSchema()
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(c_business);
    KDSTableSchema title = itemSchema();
    // The master table has to be in the model by the time it is saved, as a master reference to a
    // table that is not there makes the save fail; see the "master" case of refusedSave.
    db.addTable(title, QStringLiteral("FBFX"), QStringLiteral("BQItemTitle"));

    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BQItemID"), dtInteger, fkData);
    schema.addField(QStringLiteral("BQItemTitleID"), dtInteger, fkData).setMasterTable(QStringLiteral("FBFX:BQItemTitle"));
    schema.addField(QStringLiteral("QuantityExpr"), dtString, fkExpression);
    schema.addField(QStringLiteral("Quantity"), dtFloat, fkNullExprData).setNullExpr(QStringLiteral("QuantityExpr"));
    schema.addField(QStringLiteral("Total"), dtFloat, fkCalculated);
    schema.addField(QStringLiteral("Code"), dtString, fkKey);
    schema.addField(QStringLiteral("Lookup"), dtString, fkLookup);
    schema.addField(QStringLiteral("Odd"), dtUnknown, fkUnknown);
    schema.addField(QStringLiteral("Flag"), dtBoolean);
    schema.addField(QStringLiteral("When"), dtDateTime);
    schema.addField(QStringLiteral("Blob"), dtBytes);
    // nestedSchema gives a handle to the schema inside the field, so the fields added to it below
    // become part of the outer schema, although nothing is assigned back.
    KDSTableSchema detail = schema.addField(QStringLiteral("JL_CalcPeriodDataDetail"), dtTable, fkTable).nestedSchema();
    detail.addField(QStringLiteral("ID"), dtInteger);
    detail.addField(QStringLiteral("Value"), dtFloat);
    detail.setPrimaryKey(QStringLiteral("ID"));
    KDSTableSchema deeper = detail.addField(QStringLiteral("Sub"), dtTable, fkTable).nestedSchema();
    deeper.addField(QStringLiteral("SubID"), dtInteger);
    deeper.addField(QStringLiteral("Note"), dtString).setMasterTable(QStringLiteral("FBFX:BQItemTitle"));
    deeper.setPrimaryKey(QStringLiteral("SubID"));
    // Index fields and master references are set on the second nesting level too, so a format that
    // keeps them for top-level tables only would show a difference.
    deeper.addIndexField(QStringLiteral("Note"));
    schema.setPrimaryKey(QStringLiteral("BQItemID"));
    schema.addIndexField(QStringLiteral("BQItemTitleID"));
    schema.addIndexField(QStringLiteral("Code"));
    KDSCustomMacroDef first = schema.customMacroDefs().append();
    first.setCode(QStringLiteral("DL_QDL"));
    first.setAliasCode(QStringLiteral("清单量"));
    first.setDescription(QStringLiteral("declared quantity"));
    first.setValueExpr(QStringLiteral("Quantity*2"));
    first.setExtData(QStringLiteral("x=1;y=2"));
    first.setRemark(QStringLiteral("remark"));
    schema.customMacroDefs().append().setCode(QStringLiteral("DL_B"));
    // Inserting at 0 after two appends gives the order DL_A, DL_QDL, DL_B, which differs from the
    // order of creation. DL_QDL has its six parts set, the other two only a code.
    schema.customMacroDefs().insert(0).setCode(QStringLiteral("DL_A"));
    db.addTable(schema, QStringLiteral("FBFX"), QStringLiteral("BQItem"));
    return model;
}

// Row 1 holds ordinary and awkward values, row 2 limits and empty values, row 3 a negative
// fraction and a far-off date, and row 4 nothing but its id.
KDSModel valuesOfEveryType()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("N"), dtInteger);
    schema.addField(QStringLiteral("F"), dtFloat);
    schema.addField(QStringLiteral("S"), dtString);
    schema.addField(QStringLiteral("B"), dtBoolean);
    schema.addField(QStringLiteral("T"), dtDateTime);
    schema.addField(QStringLiteral("Y"), dtBytes);
    schema.addField(QStringLiteral("U"), dtUnknown);
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable table = model.addDatabase(c_business).addTable(schema, QString(), QStringLiteral("Values"));

    KDSRecord r = addRow(table, 1);
    r.setValue(QStringLiteral("N"), std::numeric_limits<int>::min());
    r.setValue(QStringLiteral("F"), 0.1);
    // The quotes, line break, tab and backslash all have to be escaped in JSON text, while the
    // Chinese characters lie outside Latin-1.
    r.setValue(QStringLiteral("S"), QStringLiteral("分部分项 \"quoted\"\n\ttab \\ \xF0\x9F\x98\x80"));
    r.setValue(QStringLiteral("B"), true);
    // The last three digits are milliseconds, so a format that stores whole seconds would lose 123
    // ms.
    r.setValue(QStringLiteral("T"), QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC));
    // The explicit length 4 is needed because the first byte is zero: taken as a C string, the
    // array would be empty. The byte 0xff never occurs in UTF-8, so JSON cannot carry these bytes
    // as plain text.
    r.setValue(QStringLiteral("Y"), QByteArray("\0\1\2\xff", 4));
    r.setValue(QStringLiteral("U"), QStringLiteral("u"));

    r = addRow(table, 2);  // empty but set: "" and zero-length bytes are data, not null
    r.setValue(QStringLiteral("N"), std::numeric_limits<int>::max());
    r.setValue(QStringLiteral("F"), 1e308);
    r.setValue(QStringLiteral("B"), false);
    // A local time, unlike the UTC time of row 1. In zones on Central European time it falls into
    // the hour skipped when the clocks went forward that night.
    r.setValue(QStringLiteral("T"), QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15, 999), Qt::LocalTime));
    r.findField(QStringLiteral("S")).setIsNull(false);
    r.findField(QStringLiteral("Y")).setIsNull(false);

    r = addRow(table, 3);
    r.setValue(QStringLiteral("F"), -1.0 / 3.0);
    // This is 3000 years of 365 days before 1970, or -94608000000000 ms, so the year lies before
    // our era. The LL suffix keeps the product from overflowing int. The offset is -34200 seconds,
    // that is -09:30, so it is no whole number of hours.
    r.setValue(QStringLiteral("T"), QDateTime::fromMSecsSinceEpoch(-86400000LL * 365 * 3000, Qt::OffsetFromUTC, -(9 * 3600 + 30 * 60)));

    addRow(table, 4);  // every field null
    return model;
}

// Expressions, null states and the difference between a value's null and its stored data's null.
KDSModel expressionsAndNullStates()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("QuantityExpr"), dtFloat, fkExpression);
    // The null expression names the field declared just before it: Quantity has its own data but
    // refers to QuantityExpr for the case that this data is null.
    schema.addField(QStringLiteral("Quantity"), dtFloat, fkNullExprData).setNullExpr(QStringLiteral("QuantityExpr"));
    schema.addField(QStringLiteral("Remark"), dtString);
    schema.setPrimaryKey(QStringLiteral("ID"));
    KDSTable table = model.addDatabase(c_business).addTable(schema, QStringLiteral("FBFX"), QStringLiteral("BQItem"));

    KDSRecord r = addRow(table, 10);
    r.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("2*3+Remark"));  // null data, value from expression
    r = addRow(table, 11);
    r.setValue(QStringLiteral("Quantity"), 4.25);  // kind 6 with data set
    r.setExpression(QStringLiteral("Remark"), QStringLiteral("ignored by value, kept as content"));
    r = addRow(table, 12);
    r.findField(QStringLiteral("QuantityExpr")).setIsNull(false);  // an expression field holding data and "0"
    r.setValue(QStringLiteral("Remark"), QStringLiteral("r"));
    r.setExpression(QStringLiteral("Remark"), QStringLiteral("Quantity"));  // data and expression together
    // Row 13 has neither data nor expression, so the plain null state is compared next to the
    // mixed ones.
    addRow(table, 13);
    return model;
}

// Puts rows into the tables of fullSchema on three levels: items, their details and the details'
// Sub rows.
KDSModel nestedRowsWithIds()
{
    KDSModel model = fullSchema();
    KDSTable title = model.findTable(c_business, QStringLiteral("FBFX:BQItemTitle"));
    addRow(title, 5).setValue(QStringLiteral("Name"), QStringLiteral("title"));
    KDSTable items = model.findTable(c_business, QStringLiteral("FBFX:BQItem"));
    // The ids are neither rising nor falling, so a loader that sorted the rows by id would change
    // the row order. Item 30 has to stay first, as loadedModelWorksAsBefore checks by its recNo.
    for (int id : {30, 4, 17}) {
        KDSRecord item = addRow(items, id);
        item.setValue(QStringLiteral("BQItemTitleID"), 5);
        KDSTable detail = item.findField(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
        // Item 4 asks for its nested table but adds no row; the others get three. For item 30 the
        // ids fall from 3007 to 3005 while the values rise: 30, 30.125 and 30.25. Eighths are
        // exact in binary, so the tests can compare them directly.
        for (int k = 0; k < (id == 4 ? 0 : 3); ++k) {
            KDSRecord row = addRow(detail, 100 * id + 7 - k);
            row.setValue(QStringLiteral("Value"), id + k / 8.0);
            // Only the middle row gets Sub rows, again with the higher id first, so rows with and
            // without a filled second level stand side by side.
            if (k == 1) {
                KDSTable sub = row.findField(QStringLiteral("Sub")).asTable();
                addRow(sub, 2).setValue(QStringLiteral("Note"), QStringLiteral("deep"));
                addRow(sub, 1);
            }
        }
    }
    items.findByID(17).findField(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();  // made, left empty
    return model;
}

// Ids come from the table when none is given; a table without a primary key keeps them too.
KDSModel tableWithoutPrimaryKey()
{
    KDSModel model = KDSModel::create();
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("Code"), dtString);
    KDSTable table = model.addDatabase(c_business).addTable(schema, QString(), QStringLiteral("Log"));
    // The three rows get their ids in turn from the counter, from the caller and from the counter
    // again. No field of this table shows the id, so the file has to store it apart from the
    // fields.
    addRow(table, 0).setValue(QStringLiteral("Code"), QStringLiteral("a"));
    addRow(table, 40).setValue(QStringLiteral("Code"), QStringLiteral("b"));
    addRow(table, 0);
    return model;
}

KDSModel versionAndIdCounter()
{
    KDSModel model = databasesAndTablesInOrder();
    model.setVersion(QStringLiteral("5.2300.2.527"));
    KDSTable table = model.findTable(c_business, QStringLiteral("FBFX:BQItem"));
    addRow(table, 0);
    addRow(table, 0);
    // The argument is a row index, so this removes the second of the two rows.
    table.remove(1);  // the removed record's id is never given again
    // Moves the counter far above the ids in use. The loaded model can then match it only if the
    // counter itself is in the file, as the largest id among the rows says nothing about it;
    // roundTrip compares nextRecordID for this.
    model.reserveRecordID(5000);
    // Tags are working data and are not saved: roundTrip expects the loaded model's tag to be 0
    // although 3 is set here.
    model.setTag(3);
    table.setTag(4);
    table.record(0).setTag(5);
    return model;
}

// The flush seam's fakes: one flush fails (of the file or of its folder), or the process dies while
// its file is flushed, or another save and load of the same file run in the middle of this one.
bool g_failFolderFlush = false;
// Fails the one kind of flush that g_failFolderFlush selects and passes the other to fsync. With
// false, the file flush fails before the rename; with true, the file flush succeeds and the folder
// flush after the rename fails.
int failingSync(int fd, bool folder)
{
    if (folder != g_failFolderFlush)
        return ::fsync(fd);
    // The save puts the system's text for errno into its message, and failedFlush looks for it
    // there, so errno has to be set right before the return.
    errno = EIO;
    return -1;
}

// SIGKILL cannot be caught, so no destructor or catch block of the running save gets a chance to
// remove the temporary file. It is meant for a forked child, as it ends the process that calls it.
int dyingSync(int, bool)
{
    ::raise(SIGKILL);
    return -1;
}

// Set by the test before the outer save. A path that is not empty also means that the nested save
// has not run yet.
QString g_nestedPath;
KDSModel g_nestedModel;
QStringList g_seenDuringSave;
// Runs a whole second save and load of the same path from inside the first file flush, when the
// outer save has written its temporary file but not yet renamed it.
int nestingSync(int fd, bool folder)
{
    if (!folder && !g_nestedPath.isEmpty()) {
        const QString path = g_nestedPath;
        // The nested save calls this function again for its own flush. Clearing the path first
        // makes that inner call a plain fsync; otherwise the saves would nest without end.
        g_nestedPath.clear();
        KDSModelFile::save(g_nestedModel, path);
        KDSModelFile::load(path);
        // Listed after the nested save and load, so the outer save's temporary file appears only
        // if neither of them removed it. Sorting by name puts Job1.KDS ahead of the longer
        // temporary name.
        g_seenDuringSave = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files, QDir::Name);
    }
    return ::fsync(fd);
}

// Counts the flushes, by kind and by folder, and fails the folder flushes while asked to.
int g_fileFlushes = 0;
// Holds the last name of each flushed folder, with one entry per flush, so a folder flushed twice
// appears twice.
QStringList g_flushedFolders;
bool g_failFolders = false;
// Counts file flushes and notes the folders flushed. The function is given a descriptor and no
// path, so the folder's name is read from the link that Linux keeps for each open descriptor under
// /proc/self/fd.
int countingSync(int fd, bool folder)
{
    if (!folder) {
        ++g_fileFlushes;
        return ::fdatasync(fd);
    }
    char link[64];
    // readlink writes no terminating zero. The array starts zeroed and one byte is held back from
    // the call, so the text is terminated whatever its length.
    char target[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::readlink(link, target, sizeof target - 1) > 0)
        g_flushedFolders.append(QFileInfo(QString::fromLocal8Bit(target)).fileName());
    // Stands after the folder has been noted, so an attempt that fails is counted as well;
    // batchFolderFlushFails expects exactly one.
    if (g_failFolders) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// Installs a flush function and puts the previous one back at the end of the scope. That also
// holds when a QVERIFY returns early or an exception passes through, so a failed test does not
// leave its fake to the next ones.
struct SyncCallGuard
{
    explicit SyncCallGuard(KDSModelFile::SyncCall call) : previous(KDSModelFile::setSyncCall(call)) {}
    ~SyncCallGuard() { KDSModelFile::setSyncCall(previous); }
    KDSModelFile::SyncCall previous;
};

} // namespace

// Qt Test calls the function named like a test with _data added before that test, and then runs
// the test once for each row. The pairs are tied together by these names alone.
class tst_KDSModelFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void roundTrip_data();
    void roundTrip();
    void floatsReadBackBitIdentical_data();
    void floatsReadBackBitIdentical();
    void loadedModelWorksAsBefore();
    void largestIdLoadsAndStopsTheCounter();
    void fixtureIsRead_data();
    void fixtureIsRead();
    void failedSaveLeavesOldFile_data();
    void failedSaveLeavesOldFile();
    void failedFlush_data();
    void failedFlush();
    void killedSaveLeftoverIsRemovedLater();
    void leftoversOfTheFile_data();
    void leftoversOfTheFile();
    void runningSaveKeepsItsTemporaryFile();
    void batchCleansOnceAndFlushesFoldersOnce();
    void batchFolderFlushFails_data();
    void batchFolderFlushFails();
    void refusedSave_data();
    void refusedSave();
    void badFiles_data();
    void badFiles();

private:
    // Holds the folder of the current row. Replacing it destroys the previous QTemporaryDir, which
    // deletes that folder with its content.
    QScopedPointer<QTemporaryDir> m_dir;
};

// Runs before each row of each test, so file names such as Job1.KDS can be used again without
// meeting files of an earlier row.
void tst_KDSModelFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Pairs each builder with both formats. The rows hold the function rather than a model, so the
// model is built only when its row runs.
void tst_KDSModelFile::roundTrip_data()
{
    QTest::addColumn<Builder>("builder");
    QTest::addColumn<KDSModelFile::Format>("format");
    const struct {
        const char *name;
        Builder builder;
    } cases[] = {
        {"empty model", emptyModel},
        {"databases and tables in order", databasesAndTablesInOrder},
        {"full schema", fullSchema},
        {"values of every type", valuesOfEveryType},
        {"expressions and null states", expressionsAndNullStates},
        {"nested rows with ids", nestedRowsWithIds},
        {"table without primary key", tableWithoutPrimaryKey},
        {"version and id counter", versionAndIdCounter},
    };
    for (const auto &c : cases) {
        QTest::addRow("binary: %s", c.name) << c.builder << KDSModelFile::Binary;
        QTest::addRow("json: %s", c.name) << c.builder << KDSModelFile::Json;
    }
}

// A model passes if three things agree after the load: the content by KDSModelDiff, whose empty
// text means no difference, the id counter, and the bytes of a second write.
void tst_KDSModelFile::roundTrip()
{
    QFETCH(Builder, builder);
    QFETCH(KDSModelFile::Format, format);
    const KDSModel model = builder();
    // the loader tells the formats apart by content, not by name; "\" is a separator
    const QString path = m_dir->path() + QStringLiteral("\\Bid\\Job1.KDS");
    // Saving does not create missing folders, as the "missing folder" case of refusedSave shows,
    // so Bid has to exist first.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Bid")));
    // Binary files go through KDSModel::saveToFile and JSON through KDSModelFile::save, so both
    // ways into the writer are used. The load below is told nothing about the format.
    if (format == KDSModelFile::Binary)
        model.saveToFile(path);
    else
        KDSModelFile::save(model, path, format);
    const KDSModel loaded = KDSModel::loadFromFile(path);
    QCOMPARE(KDSModelDiff::firstDifference(model, loaded), QString());
    QCOMPARE(loaded.nextRecordID(), model.nextRecordID());
    QCOMPARE(loaded.tag(), 0);

    // writing the loaded model again gives the same bytes: nothing was lost or added on the way
    QCOMPARE(KDSModelFile::toBytes(loaded, format), readAll(m_dir->path() + QStringLiteral("/Bid/Job1.KDS")));
}

void tst_KDSModelFile::floatsReadBackBitIdentical_data()
{
    QTest::addColumn<KDSModelFile::Format>("format");
    QTest::newRow("binary") << KDSModelFile::Binary;
    QTest::newRow("json") << KDSModelFile::Json;
}

void tst_KDSModelFile::floatsReadBackBitIdentical()
{
    QFETCH(KDSModelFile::Format, format);
    // Among the values are the smallest subnormal and the smallest normal double, both zeros and
    // values that are not finite. 9007199254740993 is 2^53 + 1, which no double can hold, so the
    // compiler already stores 9007199254740992.
    const double values[] = {0.1, 1.0 / 3.0, -0.0, 0.0, 5e-324, 2.2250738585072014e-308,
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             9007199254740993.0, 123456789.12345679, 1e21, 1e-7,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    KDSModel model = KDSModel::create();
    KDSTable table = model.addDatabase(c_business).addTable(itemSchema(), QString(), QStringLiteral("F"));
    // The rows are appended in array order, so row i of the loaded table belongs to values[i].
    for (double v : values)
        addRow(table, 0).findField(QStringLiteral("Qty")).setAsFloat(v);
    const KDSModel loaded = KDSModelFile::fromBytes(KDSModelFile::toBytes(model, format), QStringLiteral("floats"));
    const KDSTable back = loaded.findTable(c_business, QStringLiteral("F"));
    QCOMPARE(back.recordCount(), int(sizeof values / sizeof values[0]));
    for (int i = 0; i < back.recordCount(); ++i) {
        const double got = back.record(i).asFloat(QStringLiteral("Qty"));
        // The bits are compared because == takes -0.0 and 0.0 as equal and would hide a lost sign.
        // NaN is the exception: it has many bit patterns, so there any NaN is accepted.
        quint64 a, b;
        std::memcpy(&a, &values[i], sizeof a);
        std::memcpy(&b, &got, sizeof b);
        QVERIFY2(a == b || (std::isnan(values[i]) && std::isnan(got)), qPrintable(QString::number(values[i], 'g', 17)));
    }
}

// The loaded model is a working model: lookups by id, masters, nested tables, new ids above old ones.
void tst_KDSModelFile::loadedModelWorksAsBefore()
{
    const KDSModel model = nestedRowsWithIds();
    const QString path = m_dir->filePath(QStringLiteral("m.KDS"));
    model.saveToFile(path);
    KDSModel loaded = KDSModel::loadFromFile(path);
    QVERIFY(!loaded.hasCommand()); // reading a file is nothing to undo
    KDSTable items = loaded.findTable(c_business, QStringLiteral("FBFX:BQItem"));
    KDSRecord item = items.findByID(30);
    QVERIFY(item.isValid());
    // Item 30 was added first and has the largest id of the three; position 0 shows that the file
    // keeps the row order.
    QCOMPARE(item.recNo(), 0);
    QCOMPARE(item.masterRecord(QStringLiteral("BQItemTitleID")).asString(QStringLiteral("Name")), QStringLiteral("title"));
    KDSTable detail = item.findField(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    // 3006 is 100 * 30 + 7 - 1, the row with k = 1, so its value is 30 + 1/8.
    QCOMPARE(detail.findByID(3006).asFloat(QStringLiteral("Value")), 30.125);
    QCOMPARE(detail.ownerField().record(), item);
    QCOMPARE(detail.model(), loaded);
    // The id index has to be filled by the load, or a second row with id 17 would go in unnoticed.
    QVERIFY_EXCEPTION_THROWN(addRow(items, 17), KDSException);
    // The expected id comes from the model that was saved, whose counter stands still while the
    // loaded one moves on. The next line expects one more from a nested table, so all tables of a
    // model draw on one counter.
    QCOMPARE(addRow(items, 0).id(), model.nextRecordID());
    QCOMPARE(addRow(detail, 0).id(), model.nextRecordID() + 1);
    QVERIFY(loaded.hasCommand()); // while changes after the load are
    QVERIFY(loaded.undo());
    // The undo has to reach into the nested table: the detail row added last is gone again.
    QCOMPARE(detail.findByID(model.nextRecordID() + 1).isValid(), false);
}

// 2147483647 is the largest 32-bit int, so the counter has no valid value above it. The file still
// has to load, while asking for a new id has to throw instead of wrapping to a negative number.
void tst_KDSModelFile::largestIdLoadsAndStopsTheCounter()
{
    const QByteArray text = R"({"format": "KDS-JSON", "formatVersion": 1, "databases": [{"name": "BusinessDB", "tables": [
        {"name": "T", "schema": {"primaryKey": "ID", "fields": [{"name": "ID", "type": "int"}]},
         "rows": [{"ID": 2147483647}]}]}]})";
    const KDSModel loaded = KDSModelFile::fromBytes(text, QStringLiteral("limit.json"));
    KDSTable table = loaded.findTable(c_business, QStringLiteral("T"));
    QCOMPARE(table.record(0).id(), 2147483647);
    QVERIFY_EXCEPTION_THROWN(addRow(table, 0), KDSException);
    // The refused row must not stay behind in the table without an id.
    QCOMPARE(table.recordCount(), 1);
}

void tst_KDSModelFile::fixtureIsRead_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("as kept") << QByteArray();
    // EF BB BF is the UTF-8 byte order mark. The loader tells the format by content, so it has to
    // get past these bytes before it can recognise the JSON text.
    QTest::newRow("with a byte order mark and white space") << QByteArray("\xEF\xBB\xBF \r\n\t");
}

// Checks a JSON file kept with the tests against values written out here. Unlike a round trip,
// this also notices a reader and writer that changed in the same way.
void tst_KDSModelFile::fixtureIsRead()
{
    QFETCH(QByteArray, prefix);
    const QString path = m_dir->filePath(QStringLiteral("template.KDS"));
    // The macro is a string literal defined by the build, which joins with the path behind it. The
    // content is copied into the temporary folder, with the prefix in front.
    writeAll(path, prefix + readAll(QStringLiteral(TKW_TEST_DATA_DIR "/models/bq-items.json")));
    const KDSModel model = KDSModel::loadFromFile(path);
    QCOMPARE(model.version(), QStringLiteral("5.2300.2.527"));
    QCOMPARE(model.databaseCount(), 2);
    KDSTable items = model.findTable(c_business, QStringLiteral("FBFX:BQItem"));
    QCOMPARE(items.recordCount(), 3);
    const KDSTableSchema schema = items.schema();
    QCOMPARE(schema.primaryKey(), QStringLiteral("BQItemID"));
    QCOMPARE(schema.findFieldSchema(QStringLiteral("Quantity")).kind(), fkNullExprData);
    QCOMPARE(schema.findFieldSchema(QStringLiteral("Quantity")).nullExpr(), QStringLiteral("QuantityExpr"));
    QCOMPARE(schema.findFieldSchema(QStringLiteral("BQItemTitleID")).masterTable(), QStringLiteral("FBFX:BQItemTitle"));
    QCOMPARE(schema.indexFields(), QStringList{QStringLiteral("BQItemTitleID")});
    QCOMPARE(schema.customMacroDefs().count(), 1);
    QCOMPARE(schema.customMacroDefs().find(QStringLiteral("DL_QDL")).valueExpr(), QStringLiteral("Quantity"));

    KDSRecord first = items.findByID(1);
    QCOMPARE(first.expression(QStringLiteral("QuantityExpr")), QStringLiteral("10"));
    QVERIFY(first.findField(QStringLiteral("Quantity")).dataIsNull());  // a missing member is null
    QCOMPARE(first.asString(QStringLiteral("Name")), QStringLiteral("土方开挖"));
    QCOMPARE(first.masterRecord(QStringLiteral("BQItemTitleID")).asString(QStringLiteral("Name")), QStringLiteral("土石方工程"));
    KDSTable detail = first.findField(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    QCOMPARE(detail.recordCount(), 2);
    QCOMPARE(detail.record(1).id(), 9);
    QCOMPARE(detail.record(1).asFloat(QStringLiteral("Amount")), 12.5);
    KDSRecord second = items.record(1);
    QCOMPARE(second.value(QStringLiteral("Quantity")).toDouble(), 2.5);
    // This row has data and an expression in the same field, and neither may displace the other:
    // 2.5 and the expression text are both expected.
    QCOMPARE(second.expression(QStringLiteral("Quantity")), QStringLiteral("QuantityExpr*2"));
    QCOMPARE(second.findField(QStringLiteral("Photo")).asBytes(), QByteArray("KDS"));
    QCOMPARE(second.value(QStringLiteral("Checked")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    QVERIFY(second.asBoolean(QStringLiteral("Locked")));
    // a row without an id gets one above the file's id counter
    QCOMPARE(items.record(2).id(), 200);
    // The row without an id took 200, so the counter stands one higher.
    QCOMPARE(model.nextRecordID(), 201);
    KDSTable option = model.findTable(QStringLiteral("ProjectDB"), QStringLiteral("Option"));
    QCOMPARE(option.kind(), c_nKDSPropTableKind);
    QCOMPARE(option.record(0).asString(QStringLiteral("JobName")), QStringLiteral("一标段"));
}

void tst_KDSModelFile::failedSaveLeavesOldFile_data()
{
    QTest::addColumn<KDSModelFile::Format>("format");
    QTest::newRow("binary") << KDSModelFile::Binary;
    QTest::newRow("json") << KDSModelFile::Json;
}

// A disk that fills up during the save, made with the file size limit: the old file stays byte for byte.
void tst_KDSModelFile::failedSaveLeavesOldFile()
{
    QFETCH(KDSModelFile::Format, format);
    const QString path = m_dir->filePath(QStringLiteral("Job1.KDS"));
    KDSModel old = databasesAndTablesInOrder();
    KDSModelFile::save(old, path, format);
    const QByteArray before = readAll(path);

    const KDSModel bigger = nestedRowsWithIds();
    // Adds 200 titles of 50 characters each to make the new file far larger than the old one. The
    // check below makes sure of it, as the limit would otherwise not be reached.
    for (int i = 0; i < 200; ++i)
        addRow(bigger.findTable(c_business, QStringLiteral("FBFX:BQItemTitle")), 0).setValue(QStringLiteral("Name"), QString(50, QLatin1Char('x')));
    QVERIFY(KDSModelFile::toBytes(bigger, format).size() > 4 * before.size());

    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. While it is ignored,
    // the write fails with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Ten bytes above the old size is enough for the start of the new file but not for all of it.
    // Only the soft limit is lowered; without privileges a lowered hard limit could not be raised
    // again.
    limited.rlim_cur = rlim_t(before.size() + 10);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString message;
    try {
        KDSModelFile::save(bigger, path, format);
    } catch (const KDSException &e) {
        message = e.getMessage();
    }
    // Limit and signal handler are restored before any check, because a failing check returns at
    // once and would leave the rest of the run under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(message.contains(path), qPrintable(message));
    QCOMPARE(readAll(path), before);
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Job1.KDS")});
    // the same save without the limit goes through
    KDSModelFile::save(bigger, path, format);
    QCOMPARE(KDSModelDiff::firstDifference(KDSModelFile::load(path), bigger), QString());
}

void tst_KDSModelFile::failedFlush_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file") << false << "could not be flushed";
    QTest::newRow("folder after the rename") << true << "replaced, but the folder could not be flushed";
}

// A flush that fails is a failed save: before the rename the old file stays; after it the save still
// says that the new file may not be on the disk.
void tst_KDSModelFile::failedFlush()
{
    QFETCH(bool, folder);
    QFETCH(QString, expected);
    const QString path = m_dir->filePath(QStringLiteral("Job1.KDS"));
    KDSModelFile::save(databasesAndTablesInOrder(), path);
    const QByteArray before = readAll(path);
    const KDSModel changed = nestedRowsWithIds();
    g_failFolderFlush = folder;
    QString message;
    {
        // The inner block limits the fake to this one save; the flag above has to be set before
        // it, as the fake reads it at each flush.
        SyncCallGuard failing(&failingSync);
        try {
            KDSModelFile::save(changed, path);
        } catch (const KDSException &e) {
            message = e.getMessage();
        }
    }
    QVERIFY2(message.contains(path) && message.contains(expected), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Input/output error")), qPrintable(message));
    // Once the rename is done the old content is gone, so the new model is expected although the
    // save threw. Before the rename the old bytes have to be there unchanged.
    if (folder)
        QCOMPARE(KDSModelDiff::firstDifference(KDSModelFile::load(path), changed), QString());
    else
        QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Job1.KDS")});
}

// A save killed part way leaves its full temporary file; the next save of the file removes it.
void tst_KDSModelFile::killedSaveLeftoverIsRemovedLater()
{
    const QString path = m_dir->filePath(QStringLiteral("Job1.KDS"));
    KDSModelFile::save(databasesAndTablesInOrder(), path);
    const QByteArray before = readAll(path);
    const KDSModel bigger = nestedRowsWithIds();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // fork copies the memory, so the fake installed here does not reach the parent. Should the
    // child survive the save, _exit ends it without returning into the test run, which would
    // otherwise go on in two processes.
    if (child == 0) {
        KDSModelFile::setSyncCall(&dyingSync);
        try {
            KDSModelFile::save(bigger, path);
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Proves that the child died in the flush. A save that threw earlier or never flushed would
    // end with exit code 1.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // In name order Job1.KDS comes before any longer name that starts with it, so the second entry
    // is the leftover.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(left.size(), 2);
    QCOMPARE(readAll(path), before);
    // The full size shows that all bytes are written before the flush is called.
    QCOMPARE(QFileInfo(m_dir->filePath(left.at(1))).size(), qint64(KDSModelFile::toBytes(bigger, KDSModelFile::Binary).size()));

    KDSModelFile::save(bigger, path);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Job1.KDS")});
}

// The rows fix the pattern of a leftover: the file's own name, ".kdssave.", and two numbers with
// nothing behind them. Each row runs once with a save and once with a load, as both clean up.
void tst_KDSModelFile::leftoversOfTheFile_data()
{
    QTest::addColumn<bool>("byLoad");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    const struct {
        const char *row;
        QString name;
        bool removed;
    } cases[] = {
        {"save of the file by a process that is gone", QStringLiteral("Job1.KDS.kdssave.4242.7"), true},
        {"save of the file by this process's pid", QStringLiteral("Job1.KDS.kdssave.%1.99").arg(::getpid()), true},
        {"save of another file", QStringLiteral("Job2.KDS.kdssave.4242.7"), false},
        {"save of a file whose name ends alike", QStringLiteral("xJob1.KDS.kdssave.4242.7"), false},
        {"no numbers", QStringLiteral("Job1.KDS.kdssave.old"), false},
        {"more behind the numbers", QStringLiteral("Job1.KDS.kdssave.1.2.bak"), false},
        {"backup of the user", QStringLiteral("Job1.KDS.bak"), false},
    };
    for (const auto &c : cases) {
        QTest::addRow("save: %s", c.row) << false << c.name << c.removed;
        QTest::addRow("load: %s", c.row) << true << c.name << c.removed;
    }
}

// Only a temporary file of this file's saves that no running save holds is removed.
void tst_KDSModelFile::leftoversOfTheFile()
{
    QFETCH(bool, byLoad);
    QFETCH(QString, name);
    QFETCH(bool, removed);
    const QString path = m_dir->filePath(QStringLiteral("Job1.KDS"));
    KDSModelFile::save(databasesAndTablesInOrder(), path);
    // Written after the first save, which would otherwise have removed it before the call under
    // test.
    writeAll(m_dir->filePath(name), "left over");
    if (byLoad)
        KDSModelFile::load(path);
    else
        KDSModelFile::save(databasesAndTablesInOrder(), path);
    QCOMPARE(QFile::exists(m_dir->filePath(name)), !removed);
}

// A second save and a load of the same file while a save runs keep the running save's temporary file,
// which then replaces the file as usual.
void tst_KDSModelFile::runningSaveKeepsItsTemporaryFile()
{
    const QString path = m_dir->filePath(QStringLiteral("Job1.KDS"));
    const KDSModel first = nestedRowsWithIds();
    g_nestedModel = databasesAndTablesInOrder();
    g_nestedPath = path;
    g_seenDuringSave.clear();
    {
        SyncCallGuard nesting(&nestingSync);
        KDSModelFile::save(first, path);
    }
    // Lets go of the model now; the global would otherwise keep it until the program ends.
    g_nestedModel = KDSModel();
    // The two are the target and the outer save's temporary file. The nested save has already
    // renamed its own.
    QCOMPARE(g_seenDuringSave.size(), 2);
    QCOMPARE(g_seenDuringSave.at(0), QStringLiteral("Job1.KDS"));
    QVERIFY2(g_seenDuringSave.at(1).startsWith(QStringLiteral("Job1.KDS.kdssave.")), qPrintable(g_seenDuringSave.at(1)));
    // The outer save renames last, so its model replaces the one the nested save wrote.
    QCOMPARE(KDSModelDiff::firstDifference(KDSModelFile::load(path), first), QString());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Job1.KDS")});
}

// A batch looks through each folder once, for the leftovers of its files only; meanwhile the loads and
// saves of its files look through nothing and leave the folder flushes to the batch, which flushes each
// folder once. Other files, and the batch's files once it is gone, are handled as before.
void tst_KDSModelFile::batchCleansOnceAndFlushesFoldersOnce()
{
    QDir dir(m_dir->path());
    QVERIFY(dir.mkdir(QStringLiteral("Sub")));
    const QString job1 = dir.filePath(QStringLiteral("Job1.KDS"));
    const QString job2 = dir.filePath(QStringLiteral("Job2.KDS"));
    const QString job3 = dir.filePath(QStringLiteral("Job3.KDS"));
    const QString sub = dir.filePath(QStringLiteral("Sub/HT1.KDS"));
    const KDSModel first = databasesAndTablesInOrder();
    const KDSModel second = nestedRowsWithIds();
    for (const QString &path : {job1, job2, job3, sub})
        KDSModelFile::save(first, path);
    // Job1 and Sub/HT1 belong to the batch below and Job3 does not, though it shares a folder with
    // Job1.
    for (const char *name : {"Job1.KDS.kdssave.4242.7", "Job3.KDS.kdssave.4242.7", "Sub/HT1.KDS.kdssave.4242.7"})
        writeAll(dir.filePath(QString::fromLatin1(name)), "left over");
    g_fileFlushes = 0;
    g_flushedFolders.clear();
    g_failFolders = false;
    // Installed after the preparing saves, so their flushes are not counted. It is declared
    // outside the batch's block and so outlives the batch, whose end may flush as well.
    SyncCallGuard counting(&countingSync);
    {
        // "\" separators as the project's paths give them
        KDSModelFile::Batch batch({job1, QDir::toNativeSeparators(job2).replace(QLatin1Char('/'), QLatin1Char('\\')), sub});
        // Nothing has been loaded or saved since the batch was made, so its constructor did the
        // cleaning.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Job1.KDS.kdssave.4242.7"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Sub/HT1.KDS.kdssave.4242.7"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Job3.KDS.kdssave.4242.7"))));

        // Placed after the batch has looked through the folder. It has to survive the load and
        // save of job2 and goes only with the save after the batch has ended.
        writeAll(dir.filePath(QStringLiteral("Job2.KDS.kdssave.4242.8")), "left over");
        KDSModelFile::load(job2);
        KDSModelFile::save(second, job2);
        KDSModelFile::save(second, job1);
        KDSModelFile::save(second, sub);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Job2.KDS.kdssave.4242.8"))));
        // Each of the three saves still flushes its own file; only the folder flushes are put off.
        QCOMPARE(g_fileFlushes, 3);
        QCOMPARE(g_flushedFolders, QStringList());
        // a file outside the batch, in one of its folders
        KDSModelFile::save(second, job3);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Job3.KDS.kdssave.4242.7"))));
        // Job3 is not part of the batch, so its save cleans up and flushes the folder by itself.
        QCOMPARE(g_flushedFolders.size(), 1);

        g_flushedFolders.clear();
        batch.flush();
        g_flushedFolders.sort();
        // Job1 and Job2 share a folder, so three files give two entries. The list is sorted
        // because the order of the flushes is not fixed; upper case sorts first, which puts "Sub"
        // ahead of a folder name in lower case. The extra parentheses keep the macro from
        // splitting the list at its comma.
        QCOMPARE(g_flushedFolders, (QStringList{QStringLiteral("Sub"), dir.dirName()}));
        g_flushedFolders.clear();
        // A flush that succeeded leaves nothing to do, so the second one touches no folder until
        // another save takes place.
        batch.flush();
        QCOMPARE(g_flushedFolders, QStringList());
    }
    for (const QString &path : {job1, job2, sub})
        QCOMPARE(KDSModelDiff::firstDifference(KDSModelFile::load(path), second), QString());
    KDSModelFile::save(first, job2);
    QCOMPARE(g_flushedFolders, QStringList{dir.dirName()});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Job2.KDS.kdssave.4242.8"))));
}

void tst_KDSModelFile::batchFolderFlushFails_data()
{
    QTest::addColumn<bool>("flushed");
    QTest::newRow("flush raises") << true;
    QTest::newRow("the batch goes unflushed: its end flushes, and only logs") << false;
}

// A folder that cannot be flushed fails the batch's flush, naming the folder; the files hold their new
// content, and nothing is left beside them.
void tst_KDSModelFile::batchFolderFlushFails()
{
    QFETCH(bool, flushed);
    const QString path = m_dir->filePath(QStringLiteral("Job1.KDS"));
    KDSModelFile::save(databasesAndTablesInOrder(), path);
    const KDSModel changed = nestedRowsWithIds();
    g_flushedFolders.clear();
    // Set after the first save, which runs with the usual flush and has to succeed.
    g_failFolders = true;
    QString message;
    {
        SyncCallGuard counting(&countingSync);
        // Declared after the guard and so destroyed before it: the flush at the batch's end still
        // meets the failing function.
        KDSModelFile::Batch batch({path});
        KDSModelFile::save(changed, path);
        if (flushed) {
            try {
                batch.flush();
            } catch (const KDSException &e) {
                message = e.getMessage();
            }
        } else {
            // The warning comes when the block ends, so it has to be announced before that. Qt
            // Test fails the row if the announced message never appears.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be flushed")));
        }
    }
    g_failFolders = false;
    // One attempt in both rows: after a flush that threw, the batch's end does not try the folder
    // again.
    QCOMPARE(g_flushedFolders.size(), 1);
    if (flushed) {
        QVERIFY2(message.contains(m_dir->path()) && message.contains(QStringLiteral("could not be flushed"))
                     && message.contains(QStringLiteral("Input/output error")),
                 qPrintable(message));
    }
    QCOMPARE(KDSModelDiff::firstDifference(KDSModelFile::load(path), changed), QString());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Job1.KDS")});
}

void tst_KDSModelFile::refusedSave_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("expected");
    QTest::newRow("primary key names no field") << "pk" << "names no field";
    QTest::newRow("master table not in the model") << "master" << "not in the model";
    QTest::newRow("field named like the JSON id member") << "idmember" << "#id";
    QTest::newRow("compressed") << "compress" << "compressed";
    QTest::newRow("null model") << "null" << "null model";
    QTest::newRow("missing folder") << "folder" << "Job1.KDS";
}

// What the loader would refuse is not saved, so every file the engine writes can be read back.
void tst_KDSModelFile::refusedSave()
{
    QFETCH(QString, problem);
    QFETCH(QString, expected);
    QString path = m_dir->filePath(QStringLiteral("Job1.KDS"));
    // The old content is no model file, so a save that wrote anything at all to the path would
    // show in the final comparison.
    writeAll(path, "previous content");
    KDSModel model = databasesAndTablesInOrder();
    // A handle to the schema inside the model, so the changes below take effect in the model that
    // is saved.
    KDSTableSchema schema = model.findTable(c_business, QStringLiteral("FBFX:BQItem")).schema();
    KDSModelFile::Format format = KDSModelFile::Binary;
    if (problem == QLatin1String("pk")) {
        // The table's key field is called ID, so this name matches none of its fields.
        schema.setPrimaryKey(QStringLiteral("BQItemID"));
    } else if (problem == QLatin1String("master")) {
        schema.field(1).setMasterTable(QStringLiteral("FBFX:Removed"));
    } else if (problem == QLatin1String("idmember")) {
        KDSTableSchema log = KDSTableSchema::create();
        // The format is switched to JSON for this case, because the name clashes only with a
        // member of the JSON rows.
        log.addField(QStringLiteral("#id"), dtInteger);
        model.database(0).addTable(log, QString(), QStringLiteral("Log"));
        format = KDSModelFile::Json;
    } else if (problem == QLatin1String("null")) {
        model = KDSModel();
    } else if (problem == QLatin1String("folder")) {
        path = m_dir->filePath(QStringLiteral("missing/Job1.KDS"));
    }
    QString message;
    try {
        if (problem == QLatin1String("compress"))
            model.saveToFile(path, true);
        else
            KDSModelFile::save(model, path, format);
    } catch (const KDSException &e) {
        message = e.getMessage();
    }
    QVERIFY2(message.contains(path) && message.contains(expected), qPrintable(message));
    // The path is spelled out again because the "folder" case has pointed the variable elsewhere.
    QCOMPARE(readAll(m_dir->filePath(QStringLiteral("Job1.KDS"))), QByteArray("previous content"));
}

void tst_KDSModelFile::badFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString folder = QStringLiteral(TKW_TEST_DATA_DIR "/bad/");
    // README.md lists every file of the corpus with a part of the message it must give
    const QString readme = QString::fromUtf8(readAll(folder + QStringLiteral("README.md")));
    QVERIFY(!readme.isEmpty());
    // Matches one table line of the README, taking the first cell in backticks as the file name
    // and the last as the message part. A line such as | `a.KDS` | cut short | `too short` | gives
    // a.KDS and "too short". The multiline option makes ^ and $ match at each line.
    const QRegularExpression entry(QStringLiteral("^\\| `([^`]+)` \\|.*\\| `([^`]+)` \\|$"), QRegularExpression::MultilineOption);
    QStringList listed;
    for (auto it = entry.globalMatch(readme); it.hasNext();) {
        const auto match = it.next();
        listed << match.captured(1);
        QTest::newRow(qPrintable(match.captured(1))) << folder + match.captured(1) << match.captured(2);
    }
    QStringList present = QDir(folder).entryList(QDir::Files);
    present.removeAll(QStringLiteral("README.md"));
    present.removeAll(QStringLiteral("generate.py"));
    listed.sort();
    present.sort();
    // Both lists have to agree, so a file added without a README line fails here, as does a line
    // whose file is gone. README.md and generate.py are not samples and were taken out above.
    QCOMPARE(listed, present);
    QTest::newRow("missing file") << folder + QStringLiteral("no-such-file.KDS") << "does not exist";
    QTest::newRow("folder") << QStringLiteral(TKW_TEST_DATA_DIR "/bad") << "folder";
}

void tst_KDSModelFile::badFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QString message;
    try {
        KDSModel::loadFromFile(path);
        // Reached only when the load did not throw. QFAIL records the failure and returns from the
        // test.
        QFAIL("the file was read");
    } catch (const KDSException &e) {
        message = e.getMessage();
    }
    // The path has to stand in double quotes in the message, exactly as it was passed in.
    QVERIFY2(message.contains(QStringLiteral("\"") + path + QStringLiteral("\"")), qPrintable(message));
    QVERIFY2(message.contains(expected), qPrintable(message));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_KDSModelFile)
#include "tst_kdsmodelfile.moc"
