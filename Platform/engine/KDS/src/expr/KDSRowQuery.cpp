/*
 * Finds the rows of a table that meet a filter, a set of key values or a condition, and reads the
 * table name out of a simple query. The searches first gather "field = value" terms and let
 * pickCandidates choose the index result with the fewest rows; without one they walk the table. An
 * index covers a single term, so each candidate is still tested against the whole condition or
 * key. Conditions are compiled through ExprCache and evaluated by one ExprEvaluator per search.
 */
#include "KDSRowQuery_p.h"

#include "KDSException.h"
#include "KDSExprCache_p.h"
#include "KDSExprEvaluator_p.h"
#include "KDSRecord.h"
#include "KDSRecordFilterEvent.h"
#include "core/KDSFieldAccess_p.h"

#include <QRegularExpression>

#include <vector>

namespace kdsp {

namespace {

// A blank condition gives a null pointer, which the callers take as "every row passes". Condition
// mode makes unknown field names an error when the text is compiled.
QSharedPointer<const CompiledExpr> compileCondition(const TableData &table, const QString &condition)
{
    if (condition.trimmed().isEmpty())
        return QSharedPointer<const CompiledExpr>();
    return ExprCache::compile(*table.schema, condition, ExprMode::Condition);
}

// Whether evaluating the node may throw on a row: a "~" path or an aggregate names things that are
// only checked when a row leads to them.
bool checkedAtRunTime(const ExprNode &node)
{
    if (node.kind == ExprNode::Path || node.kind == ExprNode::Aggregate)
        return true;
    for (const auto &child : node.children) {
        if (checkedAtRunTime(*child))
            return true;
    }
    return false;
}

// The value is borrowed from the condition tree or from the caller's list of wanted values, which
// has to outlive the term.
struct EqualityTerm
{
    int field;
    const ExprValue *value;
};

// The terms "field = literal" that every row passing the condition satisfies: the condition itself,
// or terms of its "and". Only terms before anything checked at run time count: a pass over every row
// evaluates what comes first on every row (and may stop there with an error), while rows picked by a
// later term would never reach it.
bool collectTerms(const ExprNode &node, std::vector<EqualityTerm> *terms)
{
    // False tells the caller to stop collecting. In "A = 1 and ~B.C = 2 and D = 3" the first term
    // is kept, the path answers false, and D = 3 is never looked at. Terms already collected
    // remain usable.
    if (node.kind == ExprNode::And) {
        for (const auto &child : node.children) {
            if (!collectTerms(*child, terms))
                return false;
        }
        return true;
    }
    // Only a field against a literal counts; a comparison of two fields gives an index no fixed
    // value to look up.
    if (node.kind == ExprNode::Compare && node.compare == ExprCompare::Equal) {
        const ExprNode &left = *node.children[0];
        const ExprNode &right = *node.children[1];
        if (left.kind == ExprNode::Field && right.kind == ExprNode::Literal)
            terms->push_back({left.field, &right.literal});
        else if (right.kind == ExprNode::Field && left.kind == ExprNode::Literal)
            terms->push_back({right.field, &left.literal}); // "=" is symmetric
    }
    // A node that gives no term, such as an "or", does not end the search for terms unless it
    // contains a path or an aggregate.
    return !checkedAtRunTime(node);
}

// The fewest rows that an index finds for one of the terms; false when no term can use an index.
bool pickCandidates(const TableData &table, const std::vector<EqualityTerm> &terms, int from, EqualRows *best)
{
    // *best is meaningful only when the result is true. Terms without a usable index are skipped,
    // and an empty result ends the loop because nothing can be smaller.
    bool found = false;
    for (const EqualityTerm &term : terms) {
        EqualRows rows;
        if (!findEqualRows(table, term.field, *term.value, from, &rows))
            continue;
        if (!found || rows.count() < best->count()) {
            *best = rows;
            found = true;
        }
        if (best->count() == 0)
            break;
    }
    return found;
}

bool pickCandidates(const TableData &table, const CompiledExpr &condition, int from, EqualRows *best)
{
    if (!condition.root)
        return false;
    std::vector<EqualityTerm> terms;
    // The return value is not needed: it only says whether collecting stopped early, and the terms
    // found until then are valid either way.
    collectTerms(*condition.root, &terms);
    return pickCandidates(table, terms, from, best);
}

} // namespace

// Returns the rows that pass the filter and, when accept is given, the callback too. The callback
// only sees rows that passed the filter, and each row is tested right before its own callback, so
// changes made by earlier callbacks count.
QVector<RecordPtr> selectRows(const TableData &table, const QString &filter,
                                               KDSRecordFilterEvent *accept)
{
    const QSharedPointer<const CompiledExpr> condition = compileCondition(table, filter);
    // a copy of the row list: a callback may change the table while we walk it
    QVector<RecordPtr> rows;
    EqualRows candidates;
    if (condition && pickCandidates(table, *condition, 0, &candidates)) {
        rows.reserve(candidates.count());
        // All candidates are fetched before the first callback runs, so the index result is not
        // being read while the table may change.
        while (RecordData *row = candidates.next(table))
            rows.append(row->handle());
    } else {
        rows = table.rows;
    }
    QVector<RecordPtr> result;
    ExprEvaluator evaluator;
    for (const auto &row : qAsConst(rows)) {
        if (condition && !evaluator.test(*condition, *row))
            continue;
        if (accept) {
            const bool accepted = accept->accept(KDSRecord(row));
            // The callback may have changed tables the evaluator has used, so it must forget them
            // before the next row. This comes before the check of accepted, because a callback
            // that refuses the row may have changed something too.
            evaluator.forgetTables();
            if (!accepted)
                continue;
        }
        result.append(row);
    }
    return result;
}

// Finds a row at or after from whose key fields equal the given values, or returns null.
// "Code;Line" needs a list of two values, matched by position. Equality is that of valuesEqual, so
// a null key value matches no row, and the number 7 matches the text "007".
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
    // Anything but a QVariantList counts as one value, so a single key can be passed without
    // wrapping it.
    const QVariantList list = values.userType() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (list.size() != fields.size())
        throw KDSException(QStringLiteral("%1 value(s) for the %2 key field(s) \"%3\"")
                               .arg(QString::number(list.size()), QString::number(fields.size()), keyFields));
    QVector<ExprValue> wanted;
    std::vector<EqualityTerm> terms;
    wanted.reserve(list.size());
    for (const QVariant &value : list)
        wanted.append(ExprValue::fromVariant(value));
    // The terms point into wanted, so this loop may start only when the list is complete;
    // appending later could move its elements.
    for (int k = 0; k < fields.size(); ++k)
        terms.push_back({fields.at(k), &wanted.at(k)});
    const auto matches = [&](const RecordData &row) {
        for (int k = 0; k < fields.size(); ++k) {
            if (!valuesEqual(ExprValue::fromVariant(readValue(row, fields.at(k))), wanted.at(k)))
                return false;
        }
        return true;
    };
    EqualRows candidates;
    if (pickCandidates(table, terms, from, &candidates)) {
        while (RecordData *row = candidates.next(table)) {
            if (matches(*row))
                return row;
        }
        // The candidates stand for all rows from the start position that satisfy one of the terms,
        // so when none matches, a walk over the table would find nothing either.
        return nullptr;
    }
    // A negative start is taken as 0, and one at or beyond the row count finds nothing.
    for (int i = qMax(0, from); i < table.rows.size(); ++i) {
        RecordData &row = *table.rows.at(i);
        if (matches(row))
            return &row;
    }
    return nullptr;
}

// Works like locateRow with a condition in place of key values. With a blank condition it answers
// the row at from itself, as long as the table has one there.
RecordData *locateRowWhere(const TableData &table, const QString &condition, int from)
{
    const QSharedPointer<const CompiledExpr> compiled = compileCondition(table, condition);
    ExprEvaluator evaluator;
    EqualRows candidates;
    if (compiled && pickCandidates(table, *compiled, from, &candidates)) {
        while (RecordData *row = candidates.next(table)) {
            if (evaluator.test(*compiled, *row))
                return row;
        }
        return nullptr;
    }
    for (int i = qMax(0, from); i < table.rows.size(); ++i) {
        RecordData &row = *table.rows.at(i);
        if (!compiled || evaluator.test(*compiled, row))
            return &row;
    }
    return nullptr;
}

// Accepts "select * from Orders;" in any letter case and with extra blanks, and returns "Orders"
// as written, without looking the table up. More text after the name, such as a "where", makes it
// throw.
QString selectedTableName(const QString &sql)
{
    // The name ends at the first blank or semicolon, so a name containing either is not accepted.
    const QRegularExpression statement(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([^\\s;]+)\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = statement.match(sql);
    if (!match.hasMatch())
        throw KDSException(QStringLiteral("the query \"%1\" is not of the form \"select * from <table>\"").arg(sql));
    return match.captured(1);
}

} // namespace kdsp
