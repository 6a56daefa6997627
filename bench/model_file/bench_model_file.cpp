// Speed of model files: load and save of 10^5 records of 12 mixed fields with a few nested rows each,
// in the binary and the JSON format, against raw QDataStream and QJsonDocument work on the same
// values; then findByID and field access by name against by position.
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
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <ctime>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int c_nRuns = 9;
const QString c_db = QStringLiteral("BusinessDB");
const QString c_table = QStringLiteral("FBFX:BQItem");

// The thread's CPU time (user and system, so page faults count), in seconds: steadier than the wall
// clock on a machine that other work shares.
double cpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The best of a few runs, in seconds. reset runs untimed before each run (to free what the last
// run made, so that freeing is not counted as loading).
double best(const std::function<void()> &work, const std::function<void()> &reset = [] {})
{
    double result = 1e30;
    for (int i = 0; i < c_nRuns; ++i) {
        reset();
        const double start = cpuSeconds();
        work();
        result = std::min(result, cpuSeconds() - start);
    }
    return result;
}

KDSModel buildModel(int records)
{
    KDSModel model = KDSModel::create();
    model.setVersion(QStringLiteral("5.2300.2.527"));
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BQItemID"), dtInteger);
    schema.addField(QStringLiteral("ParentID"), dtInteger).setMasterTable(c_table);
    schema.addField(QStringLiteral("Code"), dtString);
    schema.addField(QStringLiteral("Name"), dtString);
    schema.addField(QStringLiteral("Unit"), dtString);
    schema.addField(QStringLiteral("QuantityExpr"), dtString, fkExpression);
    schema.addField(QStringLiteral("Quantity"), dtFloat, fkNullExprData).setNullExpr(QStringLiteral("QuantityExpr"));
    schema.addField(QStringLiteral("Rate"), dtFloat);
    schema.addField(QStringLiteral("Amount"), dtFloat);
    schema.addField(QStringLiteral("Locked"), dtBoolean);
    schema.addField(QStringLiteral("Modified"), dtDateTime);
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
        if (i > 0)
            r.setValue(QStringLiteral("ParentID"), 1 + int(random.bounded(i)));
        r.setValue(QStringLiteral("Code"), QStringLiteral("0101%1").arg(i, 6, 10, QLatin1Char('0')));
        r.setValue(QStringLiteral("Name"), QStringLiteral("挖一般土方 %1 类").arg(i % 7));
        r.setValue(QStringLiteral("Unit"), i % 3 ? QStringLiteral("m3") : QStringLiteral("t"));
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
        for (int k = 0; k < 1 + i % 5; ++k) {  // 3 nested rows on average
            KDSRecord n = nested.newRecord();
            n.setValue(QStringLiteral("PeriodID"), k + 1);
            n.setValue(QStringLiteral("Amount"), random.generateDouble() * 1e4);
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

std::vector<Row> collect(const KDSTable &table)
{
    std::vector<Row> rows;
    rows.reserve(size_t(table.recordCount()));
    for (int i = 0; i < table.recordCount(); ++i) {
        const KDSRecord r = table.record(i);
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

QByteArray rawWrite(const std::vector<Row> &rows)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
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
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 count, details;
    in >> count;
    std::vector<Row> rows(count);
    for (Row &r : rows) {
        in >> r.id >> r.parent >> r.code >> r.name >> r.unit >> r.expr >> r.quantity >> r.rate >> r.amount >> r.locked
            >> r.modified >> details;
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
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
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
    const double binarySave = best([&] { binary = KDSModelFile::toBytes(model, KDSModelFile::Binary); });
    // what a user waits for: wall-clock time of the first save in this process, flushes included,
    // beside the same bytes written by QSaveFile without a flush
    QElapsedTimer wall;
    wall.start();
    model.saveToFile(binaryPath);
    const double firstFileSaveWall = wall.nsecsElapsed() / 1e9;
    wall.restart();
    {
        const QByteArray bytes = KDSModelFile::toBytes(model, KDSModelFile::Binary);
        QSaveFile unflushed(dir.filePath(QStringLiteral("Unflushed.KDS")));
        if (!unflushed.open(QIODevice::WriteOnly) || unflushed.write(bytes) != bytes.size() || !unflushed.commit())
            std::printf("the unflushed reference write failed\n");
    }
    const double unflushedWall = wall.nsecsElapsed() / 1e9;
    const double binaryFileSave = best([&] { model.saveToFile(binaryPath); });
    KDSModel loaded;
    const auto unload = [&] { loaded = KDSModel(); };
    const double binaryLoad = best([&] { loaded = KDSModelFile::fromBytes(binary, QStringLiteral("bench")); }, unload);
    const double binaryFileLoad = best([&] { loaded = KDSModel::loadFromFile(binaryPath); }, unload);

    const std::vector<Row> rows = collect(table);
    QByteArray raw;
    const double rawSave = best([&] { raw = rawWrite(rows); });
    double sink = 0;
    const double rawLoad = best([&] { sink += rawRead(raw); });
    std::vector<Row> kept;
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
    const double rawJson = best([&] { document = QJsonDocument::fromJson(json); }, [&] { document = QJsonDocument(); });
    const double rawJsonWrite = best([&] { sink += document.toJson(QJsonDocument::Indented).size(); });
    std::printf("\nJSON format (%.1f MB)\n", json.size() / 1e6);
    line("save", jsonSave, json.size());
    line("raw QJsonDocument::toJson of the parsed text", rawJsonWrite, json.size());
    line("load", jsonLoad, json.size());
    line("raw QJsonDocument::fromJson", rawJson, json.size());
    ratio("load / raw fromJson", jsonLoad, rawJson);
    KDSModelFile::save(model, jsonPath, KDSModelFile::Json);

    // ---- lookups
    const KDSModel backModel = KDSModel::loadFromFile(binaryPath);
    const KDSTable back = backModel.findTable(c_db, c_table);
    std::vector<int> ids;
    for (int i = 0; i < back.recordCount(); ++i)
        ids.push_back(back.record(i).id());
    std::shuffle(ids.begin(), ids.end(), *QRandomGenerator::global());
    const double find = best([&] {
        for (int id : ids)
            sink += back.findByID(id).id();
    });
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
    const double n = back.recordCount();
    std::printf("\nlookups over %d records\n", back.recordCount());
    std::printf("  %-44s %9.1f ns each\n", "findByID (random order)", find / n * 1e9);
    std::printf("  %-44s %9.1f ns each\n", "field by name (record(i).findField)", byName / n * 1e9);
    std::printf("  %-44s %9.1f ns each\n", "field by position (record(i).fields)", byPosition / n * 1e9);
    ratio("by name / by position", byName, byPosition);
    return sink == 42 ? 1 : 0;
}
