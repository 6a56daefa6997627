#include "OldProjects.h"

#include "DataModels.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModelFile.h"
#include "KDSTableSchema.h"
#include "PRXIniFile.h"
#include "PRXNameConsts.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace makedata {

const QString c_sOldProjectVersion = QStringLiteral("5.2300.2.527");
const QString c_sOldBidFile = QStringLiteral("OldProject.KDS");

namespace {

const QString c_sPeriods = QStringLiteral("JL_CalcPeriodDataDetail");
const QString c_sPeriodData = QStringLiteral("JL_PeriodData");

// Whether a field of a table (nested fields: the owner table's full name) stays in the old file.
using Keep = std::function<bool(const QString &table, const QString &field)>;

void copySchema(const QString &table, const KDSTableSchema &from, KDSTableSchema into, const Keep &keep)
{
    for (int i = 0; i < from.fieldCount(); ++i) {
        const KDSFieldSchema field = from.field(i);
        if (!keep(table, field.name()))
            continue;
        KDSFieldSchema copy = into.addField(field.name(), field.dataType(), field.kind());
        if (!field.masterTable().isEmpty())
            copy.setMasterTable(field.masterTable());
        if (!field.nullExpr().isEmpty())
            copy.setNullExpr(field.nullExpr());
        if (field.kind() == fkTable)
            copySchema(table, field.nestedSchema(), copy.nestedSchema(), keep);
    }
    into.setPrimaryKey(from.primaryKey());
    for (const QString &index : from.indexFields()) {
        if (keep(table, index))
            into.addIndexField(index);
    }
}

// The model with the fields keep refuses left out (rows, ids and nested rows kept), written by the
// old version; extra fields may be added to a table's schema before its rows are copied.
KDSModel oldCopy(const KDSModel &current, const Keep &keep,
                 const std::function<void(const QString &table, KDSTableSchema schema)> &extend = {})
{
    KDSModel old = KDSModel::create();
    old.setVersion(c_sOldProjectVersion);
    for (int d = 0; d < current.databaseCount(); ++d) {
        const KDSDatabase from = current.database(d);
        KDSDatabase into = old.addDatabase(from.name());
        for (int t = 0; t < from.tableCount(); ++t) {
            const KDSTable source = from.table(t);
            KDSTableSchema schema = KDSTableSchema::create();
            copySchema(source.fullName(), source.schema(), schema, keep);
            if (extend)
                extend(source.fullName(), schema);
            KDSTable target = into.addTable(schema, source.nameSpace(), source.name(), source.kind());
            target.appendFrom(source);
        }
    }
    old.reserveRecordID(current.nextRecordID() - 1);
    return old;
}

// a job file from before the declared amounts, never marked as such by an upgrade
bool keepUndeclared(const QString &table, const QString &field)
{
    return !field.contains(QLatin1String("JL_Declare")) && !(table == ptnOption && field == QLatin1String("IsBeforeSBAndSDProject"));
}

// The unit whose job the older program left in an earlier period than its bid.
constexpr int c_nEarlierPeriodJob = 4;
constexpr int c_nEarlierPeriodID = 2;

// The flattened period text of a bid node: for each period row and each part of its text, the
// period id, "," and the part, closed by "|".
QString flattenedPeriodText(const KDSRecord &node)
{
    const KDSTable periods = node.field(c_sPeriods).asTable();
    QString text;
    for (int i = 0; i < periods.recordCount(); ++i) {
        const QStringList parts = periods.record(i).asString(c_sPeriodData).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (const QString &part : parts)
            text += QString::number(periods.record(i).id()) + QLatin1Char(',') + part + QLatin1Char('|');
    }
    return text;
}

KDSModel oldBid(const KDSModel &current)
{
    KDSModel old = oldCopy(
        current,
        [](const QString &table, const QString &field) {
            // the bid identity came later too
            return !(table == ptnBidNode && field == c_sPeriods) && !(table == ptnJL_Option && field == QLatin1String("BidIdentify"));
        },
        [](const QString &table, KDSTableSchema schema) {
            if (table == ptnBidNode)
                schema.addField(c_sPeriodData, dtString);
        });
    const KDSTable nodes = table(current, ptnBidNode);
    const KDSTable oldNodes = table(old, ptnBidNode);
    for (int i = 0; i < nodes.recordCount(); ++i) {
        QString text = flattenedPeriodText(nodes.record(i));
        // what the damaged version left behind: a period-0 item, a second value of a key, junk
        if (i == 0 && !text.isEmpty())
            text = QStringLiteral("0,1;1|") + text + QStringLiteral("junk|1,1;0|") + text.section(QLatin1Char('|'), 0, 0)
                   + QLatin1Char('|');
        KDSRecord oldNode = oldNodes.findByID(nodes.record(i).id());
        if (!text.isEmpty())
            oldNode.setValue(c_sPeriodData, text);
        // a unit's cost list as the older program kept it: the contract amount under the cost id 1
        if (nodes.record(i).asInteger(pfnNodeType) == 2)
            oldNode.setValue(QStringLiteral("CostList"),
                             QString(QStringLiteral("1=") + QString::number(nodes.record(i).asFloat(pfnJL_ContractAmount), 'f', 2)));
    }
    return old;
}

void writeIni(const QString &path, const QString &section, const QString &key, const QString &value)
{
    PRXIniFile ini(path);
    ini.writeString(section, key, value);
}

} // namespace

void writeOldMeasurementSample(const QString &source, const QString &folder)
{
    const KDSModel bid = KDSModelFile::load(source + QStringLiteral("DemoProject.KDS"));
    writeModel(oldBid(bid), folder + c_sOldBidFile);
    const QString dataFolder = folder + QStringLiteral("KDSFiles/");
    QDir().mkpath(dataFolder);
    const QString config = dataFolder + CConfigIniName;
    QFile::remove(config);
    QFile::remove(dataFolder + QStringLiteral("HT") + CConfigIniName);
    // older templates: none of the hashes is the current one
    writeIni(config, QStringLiteral("Bid"), QStringLiteral("TemplateHash"), QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
    const KDSTable nodes = table(bid, ptnBidNode);
    for (int i = 0; i < nodes.recordCount(); ++i) {
        const int id = nodes.record(i).id();
        const QString job = source + QStringLiteral("KDSFiles/Job%1.KDS").arg(id);
        if (!QFile::exists(job))
            continue;
        KDSModel oldJob = oldCopy(KDSModelFile::load(job), keepUndeclared);
        if (id == c_nEarlierPeriodJob)
            table(oldJob, ptnJL_Option).record(0).setValue(QStringLiteral("JL_CurPeriodID"), c_nEarlierPeriodID);
        writeModel(oldJob, dataFolder + QStringLiteral("Job%1.KDS").arg(id));
        writeIni(config, QStringLiteral("Job%1").arg(id), QStringLiteral("TemplateHash"), QStringLiteral("OLD-JOB-%1").arg(id));
        const QString contract = source + QStringLiteral("KDSFiles/") + CPRXHTFileName.arg(id);
        writeModel(oldCopy(KDSModelFile::load(contract),
                           [](const QString &table, const QString &field) {
                               return keepUndeclared(table, field) && !(table == ptnOption && field == QLatin1String("JL_HTState"));
                           }),
                   dataFolder + CPRXHTFileName.arg(id));
        writeIni(dataFolder + QStringLiteral("HT") + CConfigIniName, QStringLiteral("Job%1").arg(id), c_sINPRXHash,
                 QStringLiteral("OLD-HT-%1").arg(id));
    }
}

} // namespace makedata
