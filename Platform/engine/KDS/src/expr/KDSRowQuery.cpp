#include "KDSRowQuery_p.h"

#include "KDSException.h"
#include "KDSExprCache_p.h"
#include "KDSExprEvaluator_p.h"
#include "KDSRecord.h"
#include "KDSRecordFilterEvent.h"
#include "core/KDSFieldAccess_p.h"

#include <QRegularExpression>

namespace kdsp {

namespace {

QSharedPointer<const CompiledExpr> compileCondition(const TableData &table, const QString &condition)
{
    if (condition.trimmed().isEmpty())
        return QSharedPointer<const CompiledExpr>();
    return ExprCache::compile(*table.schema, condition, ExprMode::Condition);
}

} // namespace

QVector<QSharedPointer<RecordData>> selectRows(const TableData &table, const QString &filter,
                                               KDSRecordFilterEvent *accept)
{
    const QSharedPointer<const CompiledExpr> condition = compileCondition(table, filter);
    // a copy of the row list: a callback may change the table while we walk it
    const QVector<QSharedPointer<RecordData>> rows = table.rows;
    QVector<QSharedPointer<RecordData>> result;
    ExprEvaluator evaluator;
    for (const auto &row : rows) {
        if (condition && !evaluator.test(*condition, *row))
            continue;
        if (accept) {
            const bool accepted = accept->accept(KDSRecord(row));
            evaluator.forgetTables();
            if (!accepted)
                continue;
        }
        result.append(row);
    }
    return result;
}

RecordData *locateRow(const TableData &table, const QString &keyFields, const QVariant &values, int from)
{
    QVector<int> fields;
    const QStringList names = keyFields.split(QLatin1Char(';'));
    for (const QString &name : names) {
        const int index = table.schema->indexOf(name.trimmed());
        if (index < 0)
            throw KDSException(QStringLiteral("unknown key field \"%1\" in \"%2\" of table \"%3\"")
                                   .arg(name.trimmed(), keyFields, table.fullName()));
        fields.append(index);
    }
    const QVariantList list = values.userType() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (list.size() != fields.size())
        throw KDSException(QStringLiteral("%1 value(s) for the %2 key field(s) \"%3\"")
                               .arg(QString::number(list.size()), QString::number(fields.size()), keyFields));
    QVector<ExprValue> wanted;
    for (const QVariant &value : list)
        wanted.append(ExprValue::fromVariant(value));
    for (int i = qMax(0, from); i < table.rows.size(); ++i) {
        RecordData &row = *table.rows.at(i);
        bool match = true;
        for (int k = 0; k < fields.size() && match; ++k)
            match = valuesEqual(ExprValue::fromVariant(readValue(row, fields.at(k))), wanted.at(k));
        if (match)
            return &row;
    }
    return nullptr;
}

RecordData *locateRowWhere(const TableData &table, const QString &condition, int from)
{
    const QSharedPointer<const CompiledExpr> compiled = compileCondition(table, condition);
    ExprEvaluator evaluator;
    for (int i = qMax(0, from); i < table.rows.size(); ++i) {
        RecordData &row = *table.rows.at(i);
        if (!compiled || evaluator.test(*compiled, row))
            return &row;
    }
    return nullptr;
}

QString selectedTableName(const QString &sql)
{
    const QRegularExpression statement(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([^\\s;]+)\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = statement.match(sql);
    if (!match.hasMatch())
        throw KDSException(QStringLiteral("the query \"%1\" is not of the form \"select * from <table>\"").arg(sql));
    return match.captured(1);
}

} // namespace kdsp
