#pragma once

// A table whose fields hold the values that equality compares in unusual ways: texts spelled as
// numbers or booleans, case, blanks, zero and minus zero, nulls, an expression field and a field with
// a null expression, and a link to the first row. Every field is declared as an index, so that lookup() reaches each of them.
// The reference for every equality lookup is the same condition wrapped in "not (not (...))", which no
// index answers: the engine then compares row by row.

#include "KDSDatabase.h"
#include "KDSExprUtils.h"
#include "KDSFieldSchema.h"
#include "KDSIndexFiles.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "KDSView.h"

#include <QStringList>
#include <QVariant>

namespace indexfixture {

struct Row
{
    const char *code;  // nullptr: null
    QVariant num;
    QVariant price;
    QVariant flag;
    QVariant opt;
    const char *note;  // nullptr: null
};

inline KDSTable makeTable(KDSModel &model)
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("ID"), dtInteger);
    schema.addField(QStringLiteral("Code"), dtString);
    schema.addField(QStringLiteral("Num"), dtInteger);
    schema.addField(QStringLiteral("Price"), dtFloat);
    schema.addField(QStringLiteral("Flag"), dtBoolean);
    schema.addField(QStringLiteral("Calc"), dtFloat, fkExpression);
    schema.addField(QStringLiteral("Opt"), dtInteger, fkNullExprData).setNullExpr(QStringLiteral("Num + 100"));
    schema.addField(QStringLiteral("Note"), dtString, fkNullExprData);
    schema.addField(QStringLiteral("Parent"), dtInteger).setMasterTable(QStringLiteral("Item"));
    schema.setPrimaryKey(QStringLiteral("ID"));
    for (const char *field : {"ID", "Code", "Num", "Price", "Flag", "Calc", "Opt", "Note"})
        schema.addIndexField(QLatin1String(field));
    KDSTable table = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("Item"));
    const QVariant null;
    const Row rows[] = {
        {"abc", 1, 1.0, true, 5, "x"},
        {"ABC", 2, 2.5, false, null, nullptr},
        {"1", 1, 0.0, null, 1, "1"},
        {"1.0", null, -0.0, true, null, "true"},
        {"01", 3, 2.5, false, 3, ""},
        {" 1", 1, 1.0, true, null, "TRUE"},
        {"-.2", 0, -0.2, null, null, "-.2"},
        {"-0.2", 1, 1.0, false, 2, "-0.20"},
        {nullptr, 2, null, true, 1, "x"},
        {"", 1, 1.0, false, null, "abc"},
        {"true", 0, 0.0, true, 101, "false"},
        {"abc", 1, 2.5, true, 5, "1.0"},
    };
    for (const Row &row : rows) {
        KDSRecord r = table.newRecord();
        if (row.code)
            r.setValue(QStringLiteral("Code"), QString::fromLatin1(row.code));
        r.setValue(QStringLiteral("Num"), row.num);
        r.setValue(QStringLiteral("Price"), row.price);
        r.setValue(QStringLiteral("Flag"), row.flag);
        r.setExpression(QStringLiteral("Calc"), QStringLiteral("Num * 2"));
        r.setValue(QStringLiteral("Opt"), row.opt);
        if (row.note)
            r.setValue(QStringLiteral("Note"), QString::fromLatin1(row.note));
        table.append(r);
    }
    for (int i = 1; i < table.recordCount(); ++i)
        table[i].setValue(QStringLiteral("Parent"), table[0].id());
    return table;
}

/// The value as a term of a condition that compares like locate and lookup: texts quoted, numbers
/// computed ("1 + 0", which has no spelling of its own), booleans and null as their words.
inline QString computedTerm(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("Null");
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::Double:
        return QStringLiteral("(%1 + 0)").arg(QString::number(value.toDouble(), 'g', 17));
    default:
        return KDSExprUtils::quotedText(value.toString());
    }
}

/// The condition that no index answers, for a reference by a pass over every row.
inline QString scanned(const QString &condition)
{
    return QStringLiteral("not (not (%1))").arg(condition);
}

inline QStringList idsOf(const KDSRecordList &list)
{
    QStringList ids;
    for (const KDSRecord &r : list.records())
        ids << QString::number(r.id());
    return ids;
}

inline QStringList idsOf(const KDSView &view)
{
    QStringList ids;
    for (int i = 0; i < view.count(); ++i)
        ids << QString::number(view[i].id());
    return ids;
}

inline QString idOf(const KDSRecord &record)
{
    return record.isNull() ? QStringLiteral("none") : QString::number(record.id());
}

} // namespace indexfixture
