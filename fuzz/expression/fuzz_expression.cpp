// Feeds a text to the expression language in every role it has: a filter and a locate condition on
// tables with references, nested tables and expression fields, an evaluated expression, the
// expression of a kind-4 field (whose value must never throw) and sort keys. The first byte picks
// which field of the record gets the text as its expression, so that fields can read each other.

#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "KDSView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

KDSTableSchema nodeSchema()
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("PID"), dtInteger).setMasterTable(QStringLiteral("Node"));
    schema.addField(QStringLiteral("Name"), dtString);
    schema.addField(QStringLiteral("N"), dtInteger);
    schema.addField(QStringLiteral("F"), dtFloat);
    schema.addField(QStringLiteral("B"), dtBoolean);
    schema.addField(QStringLiteral("E1"), dtFloat, fkExpression);
    schema.addField(QStringLiteral("E2"), dtFloat, fkExpression);
    schema.addField(QStringLiteral("X"), dtFloat, fkNullExprData).setNullExpr(QStringLiteral("E1 + F"));
    KDSTableSchema detail = schema.addField(QStringLiteral("D"), dtTable, fkTable).nestedSchema();
    detail.addField(QStringLiteral("DID"), dtInteger);
    detail.addField(QStringLiteral("NodeID"), dtInteger).setMasterTable(QStringLiteral("Node"));
    detail.addField(QStringLiteral("V"), dtString);
    detail.addField(QStringLiteral("Q"), dtFloat, fkExpression);
    detail.setPrimaryKey(QStringLiteral("DID"));
    schema.setPrimaryKey(QStringLiteral("ID"));
    return schema;
}

KDSTable buildTable()
{
    static KDSModel model = KDSModel::create();
    KDSTable table = model.addDatabase(QStringLiteral("BusinessDB")).addTable(nodeSchema(), QString(), QStringLiteral("Node"));
    for (int i = 1; i <= 6; ++i) {
        KDSRecord r = table.newRecord();
        r.setID(i);
        if (i > 1)
            r.setValue(QStringLiteral("PID"), i / 2);
        r.setValue(QStringLiteral("Name"), i % 2 ? QStringLiteral("a'b") : QStringLiteral("-.2"));
        r.setValue(QStringLiteral("N"), i - 3);
        if (i != 4)
            r.setValue(QStringLiteral("F"), 0.5 * i);
        r.setValue(QStringLiteral("B"), i % 3 == 0);
        r.setExpression(QStringLiteral("E1"), QStringLiteral("F * 2 + ~PID.N"));
        r.setExpression(QStringLiteral("E2"), QStringLiteral("E1 + D.Q[V <> ''].Sum"));
        table.append(r);
        KDSTable detail = r.field(QStringLiteral("D")).asTable();
        for (int k = 0; k < i % 3; ++k) {
            KDSRecord d = detail.newRecord();
            d.setValue(QStringLiteral("NodeID"), i);
            d.setValue(QStringLiteral("V"), QString::number(k));
            d.setExpression(QStringLiteral("Q"), QStringLiteral("~NodeID.E1 * %1").arg(k));
            detail.append(d);
        }
    }
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static KDSTable table = buildTable();
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    const QString target = (data[0] & 1) ? QStringLiteral("E1") : QStringLiteral("E2");

    // Nested aggregates in a condition cost the product of their tables' sizes, as the caller asked;
    // only a field's value bounds that work. Keep the fuzzer to texts whose conditions finish.
    const bool nestedAggregates = text.count(QLatin1Char('[')) > 2;
    if (!nestedAggregates) {
        try {
            table.createRecordList(text);
        } catch (const KDSException &) {
        }
        try {
            table.locateEx(text, data[0] % 4);
        } catch (const KDSException &) {
        }
        try {
            table.record(data[0] % 6).evalExpr(text);
        } catch (const KDSException &) {
        }
    }
    try {
        KDSView view = table.createStaticView(QString());
        view.sort(text);
    } catch (const KDSException &) {
    }

    // as a field's expression: reading never throws, whatever the text
    KDSRecord record = table.record(data[0] % 6);
    const QString saved = record.expression(target);
    record.setExpression(target, text);
    for (int i = 0; i < table.recordCount(); ++i) {
        try {
            const KDSRecord r = table.record(i);
            r.value(QStringLiteral("E1"));
            r.value(QStringLiteral("E2"));
            r.value(QStringLiteral("X"));
        } catch (...) {
            std::abort();
        }
    }
    record.setExpression(target, saved);
    return 0;
}
