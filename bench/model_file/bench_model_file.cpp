// Speed of model files: load and save of 10^5 records of 12 mixed fields with a few nested rows each,
// in the binary and the JSON format, against raw QDataStream and QJsonDocument work on the same
// values; then findByID and field access by name against by position.
//
// A first load is what a user meets: each is measured in a process of its own (the program runs
// itself with --fresh), against a raw QDataStream decode into plain vectors in a fresh process too;
// the loaded model's memory per record against python3's sqlite3 with the same rows in ':memory:'.
//
// bench_model_file [records [folder]]   (default 100000 records; a folder keeps the files written)

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Builds one deterministic model, saves and loads it in two formats, and sets each time beside
// plain Qt work on the same values. buildModel makes the data, collect copies it into Row structs,
// and rawWrite with its two readers gives the binary reference. Timings inside the process go
// through best, which counts the thread's CPU time; first loads go through freshPair, which starts
// this program again in the role of freshChild and reads its printed figures. The steps in main
// depend on their order: the files must be written before the children load them, and the lookups
// run on a model loaded back from the binary file.
constexpr int c_nRuns = 9;
const QString c_db = QStringLiteral("BusinessDB");
// The two name parts given to addTable in buildModel, joined by a colon; findTable and the
// ParentID master table use this joined form.
const QString c_table = QStringLiteral("FBFX:BQItem");

// The thread's CPU time (user and system, so page faults count), in seconds: steadier than the wall
// clock on a machine that other work shares.
double cpuSeconds()
{
    // Time spent waiting for the disk and work done on other threads do not show up here, which is
    // why main times the first file save with a wall clock as well.
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The best of a few runs, in seconds. reset runs untimed before each run (to free what the last
// run made, so that freeing is not counted as loading).
double best(const std::function<void()> &work, const std::function<void()> &reset = [] {})
{
    // Larger than a run can take, so the first run always replaces it.
    double result = 1e30;
    for (int i = 0; i < c_nRuns; ++i) {
        reset();
        const double start = cpuSeconds();
        work();
        result = std::min(result, cpuSeconds() - start);
    }
    return result;
}

// Fills the table from a fixed seed, so two runs with the same record count work on the same
// values. The random draws come from one sequence: adding, removing or reordering a draw changes
// the values after it, and figures from before and after such a change no longer describe the same
// data.
KDSModel buildModel(int records)
{
    KDSModel model = KDSModel::create();
    model.setVersion(QStringLiteral("5.2300.2.527"));
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BQItemID"), dtInteger);
    // The master table is the table itself, so the records form a tree.
    schema.addField(QStringLiteral("ParentID"), dtInteger).setMasterTable(c_table);
    schema.addField(QStringLiteral("Code"), dtString);
    schema.addField(QStringLiteral("Name"), dtString);
    schema.addField(QStringLiteral("Unit"), dtString);
    schema.addField(QStringLiteral("QuantityExpr"), dtString, fkExpression);
    // Quantity is tied to QuantityExpr as its null expression; the loop below gives a record one
    // or the other, never both.
    schema.addField(QStringLiteral("Quantity"), dtFloat, fkNullExprData).setNullExpr(QStringLiteral("QuantityExpr"));
    schema.addField(QStringLiteral("Rate"), dtFloat);
    schema.addField(QStringLiteral("Amount"), dtFloat);
    schema.addField(QStringLiteral("Locked"), dtBoolean);
    schema.addField(QStringLiteral("Modified"), dtDateTime);
    // The nested schema is filled through this handle before the outer schema goes to addTable.
    KDSTableSchema detail = schema.addField(QStringLiteral("Detail"), dtTable, fkTable).nestedSchema();
    detail.addField(QStringLiteral("ID"), dtInteger);
    detail.addField(QStringLiteral("PeriodID"), dtInteger);
    detail.addField(QStringLiteral("Amount"), dtFloat);
    detail.addField(QStringLiteral("Note"), dtString);
    detail.setPrimaryKey(QStringLiteral("ID"));
    schema.setPrimaryKey(QStringLiteral("BQItemID"));
    KDSTable table = model.addDatabase(c_db).addTable(schema, QStringLiteral("FBFX"), QStringLiteral("BQItem"));

    QRandomGenerator random(42);
    const QDateTime base = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < records; ++i) {
        KDSRecord r = table.newRecord();
        // bounded(i) gives 0 to i - 1, so the parent number lies between 1 and i: record 1 always
        // gets 1, record 5 something from 1 to 5. The first record has no parent, and bounded
        // would have no range to draw from at 0.
        if (i > 0)
            r.setValue(QStringLiteral("ParentID"), 1 + int(random.bounded(i)));
        // Padded to six digits, so i = 42 gives 0101000042 and the codes are distinct.
        r.setValue(QStringLiteral("Code"), QStringLiteral("0101%1").arg(i, 6, 10, QLatin1Char('0')));
        // Seven different names and two units repeat through the table, while the codes do not, so
        // the text columns mix repeated and unique strings.
        r.setValue(QStringLiteral("Name"), QStringLiteral("挖一般土方 %1 类").arg(i % 7));
        r.setValue(QStringLiteral("Unit"), i % 3 ? QStringLiteral("m3") : QStringLiteral("t"));
        // Odd records carry an expression, such as 7*2.5+QDL for i = 7, and even ones a number, so
        // both forms are saved and loaded in equal parts.
        if (i % 2) {
            r.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("%1*2.5+QDL").arg(i % 100));
        } else {
            r.setValue(QStringLiteral("Quantity"), random.generateDouble() * 1000);
        }
        r.setValue(QStringLiteral("Rate"), random.generateDouble() * 100);
        r.setValue(QStringLiteral("Amount"), random.generateDouble() * 1e6);
        r.setValue(QStringLiteral("Locked"), i % 5 == 0);
        r.setValue(QStringLiteral("Modified"), base.addSecs(i));
        table.append(r);
        KDSTable nested = r.findField(QStringLiteral("Detail")).asTable();
        // Record 7 gets 1 + 7 % 5 = 3 nested rows; 100000 records get 300000.
        for (int k = 0; k < 1 + i % 5; ++k) {  // 3 nested rows on average
            KDSRecord n = nested.newRecord();
            n.setValue(QStringLiteral("PeriodID"), k + 1);
            n.setValue(QStringLiteral("Amount"), random.generateDouble() * 1e4);
            // The first nested row alone has a note, so the text column is mostly empty.
            if (k == 0)
                n.setValue(QStringLiteral("Note"), QStringLiteral("第%1期").arg(k + 1));
            nested.append(n);
        }
    }
    return model;
}

// The model's values in the writer's order, for the raw references.
struct Row
{
    // The fixed-width integers take four bytes each in the stream. The order of the members
    // matters: collect fills a Row by position, so a member moved here has to move there too.
    qint32 id, parent;
    QString code, name, unit, expr;
    double quantity, rate, amount;
    bool locked;
    QDateTime modified;
    struct Detail
    {
        qint32 id, period;
        double amount;
        QString note;
    };
    std::vector<Detail> details;
};

// Copies the values out of the model ahead of the raw timings, so that those measure streaming
// alone and no field access.
std::vector<Row> collect(const KDSTable &table)
{
    std::vector<Row> rows;
    rows.reserve(size_t(table.recordCount()));
    for (int i = 0; i < table.recordCount(); ++i) {
        const KDSRecord r = table.record(i);
        // An expression is taken as its text, not its result. A quantity without data of its own
        // goes in as 0.0, which keeps the raw row the same shape for both kinds of record.
        Row row{r.id(), r.asInteger(QStringLiteral("ParentID")), r.asString(QStringLiteral("Code")),
                r.asString(QStringLiteral("Name")), r.asString(QStringLiteral("Unit")),
                r.expression(QStringLiteral("QuantityExpr")), r.findField(QStringLiteral("Quantity")).dataIsNull() ? 0.0 : r.asFloat(QStringLiteral("Quantity")),
                r.asFloat(QStringLiteral("Rate")), r.asFloat(QStringLiteral("Amount")), r.asBoolean(QStringLiteral("Locked")),
                r.value(QStringLiteral("Modified")).toDateTime(), {}};
        const KDSTable nested = r.findField(QStringLiteral("Detail")).asTable();
        for (int k = 0; k < nested.recordCount(); ++k) {
            const KDSRecord n = nested.record(k);
            row.details.push_back({n.id(), n.asInteger(QStringLiteral("PeriodID")), n.asFloat(QStringLiteral("Amount")),
                                   n.asString(QStringLiteral("Note"))});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Writes the row count, then each row with its detail count directly before its details. Both
// readers repeat this sequence by hand, so a change to the order or to a type has to be made in
// all three places. A string takes a four-byte length and two bytes per UTF-16 unit: "m3" becomes
// 8 bytes.
QByteArray rawWrite(const std::vector<Row> &rows)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream defaults to big-endian. The readers set the same order; without that the counts
    // would be read with their bytes reversed.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(rows.size());
    for (const Row &r : rows) {
        out << r.id << r.parent << r.code << r.name << r.unit << r.expr << r.quantity << r.rate << r.amount << r.locked
            << r.modified << quint32(r.details.size());
        for (const Row::Detail &d : r.details)
            out << d.id << d.period << d.amount << d.note;
    }
    return bytes;
}

// Reads every value back into rows that are kept, as a load must keep what it reads.
std::vector<Row> rawReadKept(const QByteArray &bytes)
{
    // The stream reads from the given array without copying it. The bytes must come from rawWrite,
    // since the counts are used as read to size the vectors.
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 count, details;
    in >> count;
    std::vector<Row> rows(count);
    for (Row &r : rows) {
        in >> r.id >> r.parent >> r.code >> r.name >> r.unit >> r.expr >> r.quantity >> r.rate >> r.amount >> r.locked
            >> r.modified >> details;
        // The detail count was the last value read for this row, and the vector is sized once from
        // it before its elements are read in place.
        r.details.resize(details);
        for (Row::Detail &d : r.details)
            in >> d.id >> d.period >> d.amount >> d.note;
    }
    return rows;
}

// Reads every value back and drops it; the sum keeps the compiler from dropping the work.
double rawRead(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 count, details;
    in >> count;
    double sum = 0;
    // One row and one detail are reused for the whole stream, so each string replaces the one
    // before and no vectors grow. That makes this the cheaper of the two references.
    Row r;
    Row::Detail d;
    for (quint32 i = 0; i < count; ++i) {
        in >> r.id >> r.parent >> r.code >> r.name >> r.unit >> r.expr >> r.quantity >> r.rate >> r.amount >> r.locked
            >> r.modified >> details;
        sum += r.id + r.code.size() + r.amount + r.modified.toMSecsSinceEpoch();
        for (quint32 k = 0; k < details; ++k) {
            in >> d.id >> d.period >> d.amount >> d.note;
            sum += d.amount + d.note.size();
        }
    }
    return sum;
}

// ---- first loads in fresh processes

constexpr int c_nFreshRuns = 7;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A reading of the process's clocks and counters at one moment. The values mean something as
// differences between two snapshots, since the steady clock starts at an arbitrary point and the
// rest accumulates from the start of the process.
struct Snapshot
{
    double wall, cpu;
    long minorFaults, majorFaults;
    qint64 resident, heap;

    static Snapshot take()
    {
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        const struct mallinfo2 heap = mallinfo2();
        // CPU time here is that of the whole process, user and system together, unlike cpuSeconds.
        // The heap figure adds hblkhd because glibc serves large blocks by mmap and leaves them
        // out of uordblks; big vectors would otherwise be missing.
        return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
                double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
                usage.ru_minflt, usage.ru_majflt, residentBytes(), qint64(heap.uordblks + heap.hblkhd)};
    }
};

// The child's side: reads the file, then decodes it once as a model or as raw rows and prints what the
// decode cost: wall and CPU seconds, page faults, growth of the resident set and of the heap in use.
// It leaves without freeing, since freeing is no part of a load.
int freshChild(const QString &what, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    // The file is read before the first snapshot, so neither the disk nor this buffer counts
    // towards the decode.
    const QByteArray bytes = file.readAll();
    const Snapshot before = Snapshot::take();
    // Both results are declared outside the branch so that the decoded data is still alive at the
    // second snapshot; freed earlier, it would drop out of the memory figures.
    KDSModel model;
    std::vector<Row> rows;
    if (what == QLatin1String("model"))
        model = KDSModelFile::fromBytes(bytes, QStringLiteral("bench"));
    else
        rows = rawReadKept(bytes);
    const Snapshot after = Snapshot::take();
    // The order of these six numbers is the contract with freshPair, which picks them by index: 0
    // wall, 1 CPU, 2 minor faults, 3 major faults, 4 resident set, 5 heap.
    std::printf("%.6f %.6f %ld %ld %lld %lld\n", after.wall - before.wall, after.cpu - before.cpu,
                after.minorFaults - before.minorFaults, after.majorFaults - before.majorFaults,
                static_cast<long long>(after.resident - before.resident), static_cast<long long>(after.heap - before.heap));
    // _exit does not flush stdio, and output to a pipe is buffered, so without this the parent
    // would read nothing.
    std::fflush(stdout);
    _exit(0);
}

// Medians over the children's runs, held as doubles; major faults are collected but not carried
// over.
struct FreshFigures
{
    double wall = 0, cpu = 0, minorFaults = 0, resident = 0, heap = 0;
};

// Takes a copy, so the caller's order survives the sort. Seven runs give the sorted entry 3; an
// even count would give the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One run of the child, a new process: its six figures.
std::vector<double> freshRun(const QString &what, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fresh"), what, path});
    // Waits without a time limit, since a large model may load slowly. A child that cannot open
    // its file ends with code 2, and that stops the whole benchmark here.
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "the fresh %s load failed\n", qPrintable(what));
        std::exit(1);
    }
    std::vector<double> figures;
    for (const QByteArray &value : child.readAllStandardOutput().trimmed().split(' '))
        figures.push_back(value.toDouble());
    // Guarantees six entries, filling up with zeros, so that the indexing in freshPair stays
    // within the vector.
    figures.resize(6);
    return figures;
}

// Runs of the model's load and of the reference, taken in turns so that both meet the same load of
// a shared machine: the medians of each, and the medians of the ratios of each pair.
struct FreshPair
{
    FreshFigures ours, reference;
    double wallRatio = 0, cpuRatio = 0;
};

FreshPair freshPair(const QString &modelPath, const QString &rawPath)
{
    // One column per figure, one entry per run.
    std::vector<std::vector<double>> a(6), b(6);
    std::vector<double> wallRatios, cpuRatios;
    for (int i = 0; i < c_nFreshRuns; ++i) {
        const std::vector<double> x = freshRun(QStringLiteral("model"), modelPath);
        const std::vector<double> y = freshRun(QStringLiteral("raw"), rawPath);
        for (size_t c = 0; c < 6; ++c) {
            a[c].push_back(x[c]);
            b[c].push_back(y[c]);
        }
        // Each ratio compares two runs made one after the other. If a busy moment turns 60 and 50
        // ms into 120 and 100 ms, the ratio stays 1.2, which a ratio of separate medians would not
        // promise.
        wallRatios.push_back(x[0] / y[0]);
        cpuRatios.push_back(x[1] / y[1]);
    }
    const auto figures = [](const std::vector<std::vector<double>> &columns) {
        FreshFigures f;
        f.wall = median(columns[0]);
        f.cpu = median(columns[1]);
        f.minorFaults = median(columns[2]);
        f.resident = median(columns[4]);
        f.heap = median(columns[5]);
        return f;
    };
    return {figures(a), figures(b), median(wallRatios), median(cpuRatios)};
}

// python3's sqlite3 with the same rows in ':memory:': the growth of its resident set by the items
// alone and by the items with their nested rows (a second table), in bytes; {-1, -1} without python3.
std::pair<double, double> sqliteReference(const std::vector<Row> &rows, const QDir &dir)
{
    // Hands the rows to Python as two tab-separated files. The {-1, -1} answer also covers files
    // that cannot be opened, a script that fails and output that is not two numbers, so the caller
    // has a single test for a missing reference.
    const QString itemsPath = dir.filePath(QStringLiteral("items.tsv"));
    const QString detailsPath = dir.filePath(QStringLiteral("details.tsv"));
    {
        QFile items(itemsPath), details(detailsPath);
        if (!items.open(QIODevice::WriteOnly) || !details.open(QIODevice::WriteOnly))
            return {-1, -1};
        // The streams are declared after the files and so destroyed first: their text is flushed,
        // then the files close. The enclosing block makes this happen before Python starts
        // reading.
        QTextStream a(&items), b(&details);
        // The names hold Chinese text and the script opens the files as UTF-8, so the encoding
        // must not depend on the locale.
        a.setCodec("UTF-8");
        b.setCodec("UTF-8");
        // Seventeen significant digits bring a double back unchanged.
        const auto number = [](double v) { return QString::number(v, 'g', 17); };
        const QChar tab = QLatin1Char('\t');
        for (const Row &r : rows) {
            // The column order follows the script's list of types and its CREATE TABLE. An absent
            // parent, or a quantity replaced by an expression, becomes an empty cell, which the
            // script turns into NULL.
            a << r.id << tab << (r.parent ? QString::number(r.parent) : QString()) << tab << r.code << tab << r.name
              << tab << r.unit << tab << r.expr << tab << (r.expr.isEmpty() ? number(r.quantity) : QString()) << tab
              << number(r.rate) << tab << number(r.amount) << tab << int(r.locked) << tab
              << r.modified.toMSecsSinceEpoch() << '\n';
            for (const Row::Detail &d : r.details)
                b << d.id << tab << r.id << tab << d.period << tab << number(d.amount) << tab << d.note << '\n';
        }
    }
    // Both files are parsed into lists before the first memory reading, so the lists are not
    // counted as SQLite's. The second printed number is measured from the same starting point and
    // therefore includes the first.
    const QString script = QStringLiteral(R"(
import os, sqlite3, sys
def rss(): return int(open('/proc/self/statm').read().split()[1]) * os.sysconf('SC_PAGE_SIZE')
def load(path, kinds):
    rows = []
    for line in open(path, encoding='utf-8'):
        cells = line.rstrip('\n').split('\t')
        rows.append(tuple(None if c == '' else k(c) for c, k in zip(cells, kinds)))
    return rows
items = load(sys.argv[1], [int, int, str, str, str, str, float, float, float, int, int])
details = load(sys.argv[2], [int, int, int, float, str])
before = rss()
db = sqlite3.connect(':memory:')
db.execute('CREATE TABLE BQItem(BQItemID INTEGER PRIMARY KEY, ParentID INTEGER, Code TEXT, Name TEXT, Unit TEXT, '
           'QuantityExpr TEXT, Quantity REAL, Rate REAL, Amount REAL, Locked INTEGER, Modified INTEGER)')
db.executemany('INSERT INTO BQItem VALUES (?,?,?,?,?,?,?,?,?,?,?)', items)
db.commit()
middle = rss()
db.execute('CREATE TABLE Detail(ID INTEGER PRIMARY KEY, BQItemID INTEGER, PeriodID INTEGER, Amount REAL, Note TEXT)')
db.executemany('INSERT INTO Detail VALUES (?,?,?,?,?)', details)
db.commit()
print(middle - before, rss() - before)
)");
    QProcess python;
    // With -c, Python puts the following arguments at sys.argv[1] and sys.argv[2], items first.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, itemsPath, detailsPath});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return {-1, -1};
    const QList<QByteArray> values = python.readAllStandardOutput().trimmed().split(' ');
    if (values.size() != 2)
        return {-1, -1};
    return {values.at(0).toDouble(), values.at(1).toDouble()};
}

// Megabytes are powers of ten: 20 MB in 0.05 s prints as 50.0 ms and 400.0 MB/s.
void line(const char *what, double seconds, qint64 bytes)
{
    std::printf("  %-44s %9.1f ms  %8.1f MB/s\n", what, seconds * 1e3, double(bytes) / 1e6 / seconds);
}

void ratio(const char *what, double ours, double reference)
{
    std::printf("  %-44s %9.2f x\n", what, ours / reference);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Tested before anything is built, so that a child's heap is not shaped by the model that the
    // parent makes. The three arguments match what freshRun passes.
    if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--fresh"))
        return freshChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // Removes its folder when main ends, so it has to live as long as the files are in use. A
    // folder named by the caller is used instead and left alone.
    QTemporaryDir temporary;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    const QString binaryPath = dir.filePath(QStringLiteral("Job1.KDS"));
    const QString jsonPath = dir.filePath(QStringLiteral("Job1.json"));

    const KDSModel model = buildModel(records);
    const KDSTable table = model.findTable(c_db, c_table);
    int nestedRows = 0;
    for (int i = 0; i < table.recordCount(); ++i)
        nestedRows += table.record(i).findField(QStringLiteral("Detail")).asTable().recordCount();
    std::printf("model: %d records of 12 fields, %d nested rows of 4 fields; thread CPU time, best of %d runs\n\n",
                records, nestedRows, c_nRuns);

    // ---- binary format
    QByteArray binary;
    // The bytes of the last run stay in binary and feed the loads and size figures below.
    const double binarySave = best([&] { binary = KDSModelFile::toBytes(model, KDSModelFile::Binary); });
    // what a user waits for: wall-clock time of the first save in this process, flushes included,
    // beside the same bytes written by QSaveFile without a flush
    QElapsedTimer wall;
    wall.start();
    // Has to come before the repeated file saves, or it would no longer be the first. It also
    // creates the file that later steps load.
    model.saveToFile(binaryPath);
    const double firstFileSaveWall = wall.nsecsElapsed() / 1e9;
    wall.restart();
    {
        // Encoding is inside the timed part, because saveToFile has to encode as well; the two
        // times then cover comparable work.
        const QByteArray bytes = KDSModelFile::toBytes(model, KDSModelFile::Binary);
        QSaveFile unflushed(dir.filePath(QStringLiteral("Unflushed.KDS")));
        if (!unflushed.open(QIODevice::WriteOnly) || unflushed.write(bytes) != bytes.size() || !unflushed.commit())
            std::printf("the unflushed reference write failed\n");
    }
    const double unflushedWall = wall.nsecsElapsed() / 1e9;
    const double binaryFileSave = best([&] { model.saveToFile(binaryPath); });
    KDSModel loaded;
    // Passed to best as the reset, so the model of the previous run is released outside the timed
    // part.
    const auto unload = [&] { loaded = KDSModel(); };
    const double binaryLoad = best([&] { loaded = KDSModelFile::fromBytes(binary, QStringLiteral("bench")); }, unload);
    const double binaryFileLoad = best([&] { loaded = KDSModel::loadFromFile(binaryPath); }, unload);

    const std::vector<Row> rows = collect(table);
    QByteArray raw;
    const double rawSave = best([&] { raw = rawWrite(rows); });
    // Gathers results from timed loops whose values are otherwise unused; the return value of main
    // depends on it.
    double sink = 0;
    const double rawLoad = best([&] { sink += rawRead(raw); });
    std::vector<Row> kept;
    // Assigning an empty vector gives the storage back, where clear would keep the capacity and
    // spare the next run its allocation.
    const double rawLoadKept = best([&] { kept = rawReadKept(raw); }, [&] { kept = std::vector<Row>(); });

    std::printf("binary format (%.1f MB; raw QDataStream of the same values %.1f MB)\n", binary.size() / 1e6, raw.size() / 1e6);
    line("save to memory", binarySave, binary.size());
    line("save to file (flushed, rename)", binaryFileSave, binary.size());
    line("first save to file, wall clock", firstFileSaveWall, binary.size());
    line("same by QSaveFile, no flush, wall clock", unflushedWall, binary.size());
    line("raw QDataStream write", rawSave, raw.size());
    line("load from memory", binaryLoad, binary.size());
    line("load from file", binaryFileLoad, binary.size());
    line("raw QDataStream read (values dropped)", rawLoad, raw.size());
    line("raw QDataStream read (values kept in rows)", rawLoadKept, raw.size());
    ratio("save / raw write (goal <= 2)", binarySave, rawSave);
    ratio("load / raw read, values dropped (goal <= 2)", binaryLoad, rawLoad);
    ratio("load / raw read, values kept", binaryLoad, rawLoadKept);

    // ---- JSON format
    QByteArray json;
    const double jsonSave = best([&] { json = KDSModelFile::toBytes(model, KDSModelFile::Json); });
    const double jsonLoad = best([&] { loaded = KDSModelFile::fromBytes(json, QStringLiteral("bench")); }, unload);
    QJsonDocument document;
    // The document parsed by the last run stays and is what the write timing on the next line
    // serialises, so these two cannot be swapped.
    const double rawJson = best([&] { document = QJsonDocument::fromJson(json); }, [&] { document = QJsonDocument(); });
    const double rawJsonWrite = best([&] { sink += document.toJson(QJsonDocument::Indented).size(); });
    std::printf("\nJSON format (%.1f MB)\n", json.size() / 1e6);
    line("save", jsonSave, json.size());
    line("raw QJsonDocument::toJson of the parsed text", rawJsonWrite, json.size());
    line("load", jsonLoad, json.size());
    line("raw QJsonDocument::fromJson", rawJson, json.size());
    ratio("load / raw fromJson", jsonLoad, rawJson);
    KDSModelFile::save(model, jsonPath, KDSModelFile::Json);

    // ---- first load in a fresh process, and memory
    {
        const QString rawPath = dir.filePath(QStringLiteral("raw.bin"));
        QFile rawFile(rawPath);
        if (!rawFile.open(QIODevice::WriteOnly) || rawFile.write(raw) != raw.size())
            return 1;
        // Closing pushes buffered bytes to disk before a child opens the file.
        rawFile.close();
        const FreshPair pair = freshPair(binaryPath, rawPath);
        const FreshFigures &ours = pair.ours;
        const FreshFigures &reference = pair.reference;
        const std::pair<double, double> sqlite = sqliteReference(rows, dir);
        const double n = records;
        std::printf("\nfirst load of the binary file in a fresh process (medians of %d processes each, taken in turns)\n",
                    c_nFreshRuns);
        std::printf("  %-44s %9.1f ms wall %9.1f ms CPU %8.0f page faults\n", "load (KDSModelFile::fromBytes)",
                    ours.wall * 1e3, ours.cpu * 1e3, ours.minorFaults);
        std::printf("  %-44s %9.1f ms wall %9.1f ms CPU %8.0f page faults\n", "raw QDataStream read (values kept in rows)",
                    reference.wall * 1e3, reference.cpu * 1e3, reference.minorFaults);
        // The ratios are already computed per pair, so the reference is given as 1.0 and the value
        // prints as it is.
        ratio("load / raw read kept, wall (goal <= 1.3)", pair.wallRatio, 1.0);
        ratio("load / raw read kept, CPU", pair.cpuRatio, 1.0);
        std::printf("\nmemory of the loaded model (%d records, %d nested rows; file %.1f MB)\n", records, nestedRows,
                    binary.size() / 1e6);
        std::printf("  %-44s %9.0f bytes per record (RSS), %6.0f (heap in use), %5.1f x the file\n", "loaded model",
                    ours.resident / n, ours.heap / n, ours.resident / double(binary.size()));
        std::printf("  %-44s %9.0f bytes per record (RSS), %6.0f (heap in use)\n", "raw rows (plain vectors)",
                    reference.resident / n, reference.heap / n);
        // A negative growth marks the reference as not measured.
        if (sqlite.first < 0) {
            std::printf("  (no python3 with sqlite3: no SQLite reference)\n");
        } else {
            std::printf("  %-44s %9.0f bytes per record (RSS)\n", "SQLite :memory:, the records and nested rows", sqlite.second / n);
            std::printf("  %-44s %9.0f bytes per record (RSS)\n", "SQLite :memory:, the records alone", sqlite.first / n);
            ratio("model / SQLite with nested rows (goal <= 3)", ours.resident, sqlite.second);
            ratio("model / SQLite records alone", ours.resident, sqlite.first);
        }
    }

    // ---- lookups
    const KDSModel backModel = KDSModel::loadFromFile(binaryPath);
    const KDSTable back = backModel.findTable(c_db, c_table);
    std::vector<int> ids;
    for (int i = 0; i < back.recordCount(); ++i)
        ids.push_back(back.record(i).id());
    const double findInOrder = best([&] {
        for (int id : ids)
            sink += back.findByID(id).id();
    });
    // Uses the global generator, not the fixed seed, so the lookup order differs from one run of
    // the program to the next.
    std::shuffle(ids.begin(), ids.end(), *QRandomGenerator::global());
    const double find = best([&] {
        for (int id : ids)
            sink += back.findByID(id).id();
    });
    // the same rows once their order has broken: the table keeps slots by id from then on
    KDSTable reordered = back;
    // The second move undoes the first, so the order of the rows is as before and the lookups find
    // the same records. The effect on the table stays, so this has to follow the two findByID
    // timings above.
    reordered.move(0, 1);
    reordered.move(1, 0);
    const double findSlots = best([&] {
        for (int id : ids)
            sink += back.findByID(id).id();
    });
    // The name is resolved to a position once, outside the timed loop. Both loops call record(i),
    // so its cost is in both figures and the ratio understates the gap between the two field
    // lookups alone.
    const int rateIndex = back.schema().indexOf(QStringLiteral("Rate"));
    const QString rateName = QStringLiteral("Rate");
    const double byName = best([&] {
        for (int i = 0; i < back.recordCount(); ++i)
            sink += back.record(i).findField(rateName).asFloat();
    });
    const double byPosition = best([&] {
        for (int i = 0; i < back.recordCount(); ++i)
            sink += back.record(i).fields(rateIndex).asFloat();
    });
    // Divides a whole pass by the number of lookups in it: 0.01 s over 100000 records is 100 ns
    // each.
    const double n = back.recordCount();
    std::printf("\nlookups over %d records\n", back.recordCount());
    std::printf("  %-44s %9.1f ns each\n", "findByID (in order)", findInOrder / n * 1e9);
    std::printf("  %-44s %9.1f ns each\n", "findByID (random order)", find / n * 1e9);
    std::printf("  %-44s %9.1f ns each\n", "findByID (random order, slots by id)", findSlots / n * 1e9);
    std::printf("  %-44s %9.1f ns each\n", "field by name (record(i).findField)", byName / n * 1e9);
    std::printf("  %-44s %9.1f ns each\n", "field by position (record(i).fields)", byPosition / n * 1e9);
    ratio("by name / by position", byName, byPosition);
    // Making the exit code depend on the sum keeps the compiler from treating the timed reads as
    // unused.
    return sink == 42 ? 1 : 0;
}
