// libFuzzer target for the texts an upgrade reads out of old files.
//
// An input starting with 'V' is the start of a model file: readVersion must give what a full load
// gives whenever the load succeeds, and refuse cleanly otherwise. Any other input is the period
// text of a bid node: its repair must end every item with "|" and be a fixed point, and its
// migration into period rows must make only rows of positive ids and append nothing on a second run.

#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "TKWUpdateNewBidModelHandler.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

KDSModel bidWith(bool oldSchema)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BidNodeID"), dtInteger, fkKey);
    schema.setPrimaryKey(QStringLiteral("BidNodeID"));
    if (oldSchema) {
        schema.addField(QStringLiteral("JL_PeriodData"), dtString);
    } else {
        KDSTableSchema periods = schema.addField(QStringLiteral("JL_CalcPeriodDataDetail"), dtTable, fkTable).nestedSchema();
        periods.addField(QStringLiteral("ID"), dtInteger, fkKey);
        periods.setPrimaryKey(QStringLiteral("ID"));
        periods.addField(QStringLiteral("JL_PeriodData"), dtString);
    }
    KDSTable nodes = db.addTable(schema, QString(), ptnBidNode);
    KDSRecord node = nodes.newRecord();
    node.setID(1);
    nodes.append(node);
    return model;
}

QString rows(const KDSModel &model)
{
    const KDSTable periods = model.findTable(dbnBusinessDB, ptnBidNode).record(0).field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    QString text;
    for (int i = 0; i < periods.recordCount(); ++i) {
        if (periods.record(i).id() < 1)
            std::abort();
        text += QString::number(periods.record(i).id()) + QLatin1Char('=') + periods.record(i).asString(QStringLiteral("JL_PeriodData")) + QLatin1Char('\n');
    }
    return text;
}

void fuzzPeriodText(const QString &text)
{
    const QString repaired = TKWUpdateNewBidModelHandler::adjustPeriodDataText(text);
    if (!repaired.isEmpty() && !repaired.endsWith(QLatin1Char('|')))
        std::abort();
    if (TKWUpdateNewBidModelHandler::adjustPeriodDataText(repaired) != repaired)
        std::abort();
    TKWUpdateNewBidModelHandler handler(btBid, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (const QString &source : {text, repaired}) {
        KDSModel old = bidWith(true);
        old.findTable(dbnBusinessDB, ptnBidNode).record(0).setValue(QStringLiteral("JL_PeriodData"), source);
        KDSModel current = bidWith(false);
        handler.migratePeriodDataOfBidNode(current, old);
        const QString once = rows(current);
        handler.migratePeriodDataOfBidNode(current, old);
        if (rows(current) != once)
            std::abort();
    }
}

const QString &scratchFile()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_upgrade_texts.%1.KDS").arg(::getpid());
    return path;
}

void fuzzVersion(const QByteArray &bytes)
{
    const QString &path = scratchFile();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
    file.close();
    QString loaded;
    bool loads = false;
    try {
        loaded = KDSModelFile::fromBytes(bytes, path).version();
        loads = true;
    } catch (const KDSException &) {
    }
    bool same = true;
    try {
        same = !loads || KDSModelFile::readVersion(path) == loaded;
    } catch (const KDSException &) {
        same = !loads;
    }
    QFile::remove(path);
    if (!same)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<int>(size));
    if (input.at(0) == 'V')
        fuzzVersion(input.mid(1));
    else
        fuzzPeriodText(QString::fromUtf8(input));
    return 0;
}
