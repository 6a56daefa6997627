/*
 * Turns a key text such as "Name;Age DESC" into field indexes with directions, and sorts records
 * by them. The constructor does the parsing and throws on a bad key, so sort() meets only resolved
 * keys. sort() reads the key values of the rows into one flat table, sorts row numbers against it,
 * and rebuilds the row list from those numbers. Only the list of pointers is reordered; the
 * records are not changed.
 */
#include "KDSSortKeys_p.h"

#include "KDSException.h"
#include "KDSExprValue_p.h"
#include "core/KDSFieldAccess_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace kdsp {

namespace {

// A total order, as sorting needs one: nulls first, then values of one type compared among
// themselves, values of different types (a field without a fixed type) grouped by type.
int compareForSort(const ExprValue &a, const ExprValue &b)
{
    const int aType = a.isScalar() ? a.type : ExprValue::Null;
    const int bType = b.isScalar() ? b.type : ExprValue::Null;
    if (aType != bType)
        return aType < bType ? -1 : 1;
    // Anything that is not a scalar counts as null here, so two such values tie and the next key
    // decides.
    return aType == ExprValue::Null ? 0 : compareValues(a, b);
}

} // namespace

SortKeys::SortKeys(const TableSchemaData &schema, const QString &keys)
{
    // compiled once: sort keys are parsed on every sort, and compiling the pattern cost more than
    // sorting a small table
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Empty parts are kept by the split, so an empty text, "A;;B" and a trailing ";" all end in
    // the exception for an empty key.
    const QStringList parts = keys.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QStringList words = part.split(blanks, Qt::SkipEmptyParts);
        if (words.isEmpty())
            throw KDSException(QStringLiteral("empty sort key in \"%1\"").arg(keys));
        Key key{-1, false};
        if (words.size() > 2)
            throw KDSException(QStringLiteral("sort key \"%1\" of \"%2\" has more than a name and a direction")
                                   .arg(part.trimmed(), keys));
        if (words.size() == 2) {
            if (words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                key.descending = true;
            else if (words.at(1).compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                throw KDSException(QStringLiteral("sort key \"%1\" of \"%2\" has the direction \"%3\" (ASC or DESC)")
                                       .arg(part.trimmed(), keys, words.at(1)));
        }
        // "@Tag" leaves the field at -1. An unknown name must throw, since sort() would take its
        // negative index for the tag.
        if (words.at(0).compare(QLatin1String("@Tag"), Qt::CaseInsensitive) != 0) {
            key.field = schema.indexOf(words.at(0));
            if (key.field < 0)
                throw KDSException(QStringLiteral("unknown field \"%1\" in the sort keys \"%2\"").arg(words.at(0), keys));
        }
        m_keys.append(key);
    }
}

bool SortKeys::sort(QVector<RecordPtr> &rows) const
{
    const int keyCount = m_keys.size();
    // Row r's value for key k sits at r * keyCount + k: with 2 keys, row 3 has places 6 and 7.
    // Reading up front spares a field access per comparison.
    QVector<ExprValue> values;
    values.reserve(rows.size() * keyCount);
    for (const auto &row : qAsConst(rows)) {
        for (const Key &key : m_keys) {
            values.append(key.field < 0 ? ExprValue::fromNumber(row->tag)
                                        : ExprValue::fromVariant(readValue(*row, key.field)));
        }
    }
    std::vector<int> order(static_cast<size_t>(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int k = 0; k < keyCount; ++k) {
            int c = compareForSort(values.at(a * keyCount + k), values.at(b * keyCount + k));
            // Negating the result reverses the whole order of this key, so DESC puts nulls last.
            if (m_keys.at(k).descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    bool changed = false;
    QVector<RecordPtr> sorted;
    sorted.reserve(rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        changed = changed || order[i] != static_cast<int>(i);
        sorted.append(rows.at(order[i]));
    }
    if (changed)
        rows = sorted;
    return changed;
}

} // namespace kdsp
