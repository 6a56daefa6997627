// libFuzzer target for the cost texts of a bid node that the bid upgrade rewrites.
//
// The first byte picks the separators (a cost list: ";" and "="; a period row: "|" and ";"), the
// rest is the text. Its merge with a cost index of the adjusted ids must be a fixed point: the
// merged text read and merged again gives itself, so that a second upgrade changes nothing, and
// every item of it has an integer id.

#include "KDSDatabase.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "TKWBidUpdateService.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

KDSTable costIndex()
{
    static KDSModel model;
    if (model.isNull()) {
        model = KDSModel::create();
        KDSDatabase db = model.addDatabase(dbnBusinessDB);
        KDSTableSchema schema = KDSTableSchema::create();
        schema.addField(QStringLiteral("CostIndexID"), dtInteger, fkKey);
        schema.setPrimaryKey(QStringLiteral("CostIndexID"));
        schema.addField(QStringLiteral("Value"), dtFloat);
        KDSTable table = db.addTable(schema, QString(), ptnCostIndex);
        for (int id : {1, 5, 1100001, 1100005, 1101001, 1200000, 1200001}) {
            KDSRecord row = table.newRecord();
            row.setID(id);
            table.append(row);
        }
        KDSTableSchema option = KDSTableSchema::create();
        option.addField(QStringLiteral("ID"), dtInteger, fkKey);
        option.setPrimaryKey(QStringLiteral("ID"));
        option.addField(QStringLiteral("JL_CustomJCCostIds"), dtString);
        KDSTable options = db.addTable(option, QString(), ptnJL_Option);
        KDSRecord row = options.newRecord();
        row.setValue(QStringLiteral("JL_CustomJCCostIds"), QStringLiteral("5,,1"));
        options.append(row);
    }
    return model.findTable(dbnBusinessDB, ptnCostIndex);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool periodRow = data[0] & 1;
    const QString item = periodRow ? QStringLiteral("|") : QStringLiteral(";");
    const QString pair = periodRow ? QStringLiteral(";") : QStringLiteral("=");
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    static TKWBidUpdateService service(nullptr, nullptr, nullptr);

    std::map<int, QString> map = TKWBidUpdateService::parseCostIdList(text, item, pair);
    const QString merged = service.mergeCostIndexIds(costIndex(), map, pair).join(item);
    std::map<int, QString> again = TKWBidUpdateService::parseCostIdList(merged, item, pair);
    if (again != map)
        std::abort();
    if (service.mergeCostIndexIds(costIndex(), again, pair).join(item) != merged)
        std::abort();
    return 0;
}
