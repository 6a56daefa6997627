/*
 * Gives access to one shared record by turning a field name into its position in the schema and
 * then working through a KDSField made from the record and that position. Lookups that may fail
 * answer null handles, while the named getters and setters go through field(), which throws. Links
 * between records are integer ids: masterRecord follows one upwards by id, and detailRecords scans
 * a table for the rows that point back. Both find the other table with the same search, the
 * record's own database first.
 */
#include "KDSRecord.h"

#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecordList.h"
#include "KDSTable.h"
#include "core/KDSFieldAccess_p.h"
#include "expr/KDSExprCache_p.h"
#include "expr/KDSExprEvaluator_p.h"

#include <QSet>

namespace {

// A table by full name: first in the database of the given table, then anywhere in the model.
KDSTable findTableNear(const KDSTable &near, const QString &fullName)
{
    // The own database wins when several databases hold a table of that name. A nested table has
    // no database, so its search starts with the model.
    const KDSDatabase own = near.database();
    if (!own.isNull()) {
        const KDSTable table = own.findTable(fullName);
        if (!table.isNull())
            return table;
    }
    const KDSModel model = near.model();
    for (int i = 0; i < model.databaseCount(); ++i) {
        const KDSTable table = model.database(i).findTable(fullName);
        if (!table.isNull())
            return table;
    }
    return KDSTable();
}

// Appends matches in table order, each followed at once by its own details when recursive. For
// rows with ids 2, 3, 4 linked to 1, 2, 1, a start at id 1 gives 2, 3, 4, or only 2, 4 without
// recursion. Each level passes over the whole table again, so the cost grows with the rows found.
void collectDetails(const kdsp::TableData &detail, int linkIndex, int id, bool recursive, bool sameTable,
                    QSet<int> &visited, KDSRecordList &result)
{
    for (const auto &row : detail.rows) {
        // A null link points at no record, so it is left out before its value is read as a number.
        if (kdsp::dataIsNull(*row, linkIndex))
            continue;
        const QVariant link = kdsp::readValue(*row, linkIndex);
        // The visited test ends loops: with 2 linked to 3 and 3 to 2, the recursion would
        // otherwise never return.
        if (link.toInt() != id || visited.contains(row->id))
            continue;
        visited.insert(row->id);
        result.append(KDSRecord(row));
        // Only within one table are a found row's id and the link values ids of the same kind; in
        // another table the links hold ids of the master, so going deeper would match unrelated
        // rows.
        if (recursive && sameTable)
            collectDetails(detail, linkIndex, row->id, recursive, sameTable, visited, result);
    }
}

} // namespace

int KDSRecord::id() const { return d ? d->id : -1; }
int KDSRecord::tag() const { return d ? d->tag : 0; }
void KDSRecord::setTag(int tag) { if (d) d->tag = tag; }

void KDSRecord::setID(int id)
{
    // A null handle throws here, while setTag quietly ignores it.
    if (!d)
        throw KDSException(QStringLiteral("operation on a null record"));
    d->changeId(id);
}

KDSTable KDSRecord::table() const
{
    return d && d->table() ? KDSTable(d->table()->handle()) : KDSTable();
}

KDSModel KDSRecord::model() const
{
    return table().model();
}

int KDSRecord::recNo() const
{
    return d ? d->recNo() : -1;
}

int KDSRecord::fieldCount() const
{
    return d ? d->schema()->fields.size() : 0;
}

KDSField KDSRecord::fields(int index) const
{
    // The range test also takes the -1 that a failed name lookup passes in, which lets findField
    // answer a null field without a test of its own.
    if (!d || index < 0 || index >= d->schema()->fields.size())
        return KDSField();
    return KDSField(d, index);
}

KDSField KDSRecord::findField(const QString &name) const
{
    return d ? fields(d->schema()->indexOf(name)) : KDSField();
}

KDSField KDSRecord::field(const QString &name) const
{
    const KDSField result = findField(name);
    if (!result.isValid()) {
        // A null record and one outside any table both appear as "(detached)" in the message.
        const QString table = d && d->table() ? d->table()->fullName() : QStringLiteral("(detached)");
        throw KDSException(QStringLiteral("the record of table \"%1\" has no field \"%2\"").arg(table, name));
    }
    return result;
}

bool KDSRecord::hasField(const QString &name) const
{
    return findField(name).isValid();
}

// This and the named accessors below look the field up through field(), so an unknown name throws
// instead of reading as an empty value. Use findField or hasField first where the field may be
// absent.
QVariant KDSRecord::value(const QString &name) const { return field(name).value(); }
void KDSRecord::setValue(const QString &name, const QVariant &value) { field(name).setValue(value); }
QString KDSRecord::asString(const QString &name) const { return field(name).asString(); }
int KDSRecord::asInteger(const QString &name) const { return field(name).asInteger(); }
double KDSRecord::asFloat(const QString &name) const { return field(name).asFloat(); }
bool KDSRecord::asBoolean(const QString &name) const { return field(name).asBoolean(); }
bool KDSRecord::isNull(const QString &name) const { return field(name).isNull(); }
void KDSRecord::setIsNull(const QString &name, bool isNull) { field(name).setIsNull(isNull); }
QString KDSRecord::expression(const QString &name) const { return field(name).expression(); }
void KDSRecord::setExpression(const QString &name, const QString &expression) { field(name).setExpression(expression); }

void KDSRecord::assign(const KDSRecord &source)
{
    if (!d || source.isNull())
        throw KDSException(QStringLiteral("assign needs two records"));
    // Two handles to the same record have nothing to copy, and the copy below would read and write
    // the same cells.
    if (source.d == d)
        return;
    kdsp::assignRecord(*d, *source.d);
}

KDSRecord KDSRecord::masterRecord(const QString &fieldName) const
{
    const KDSField link = findField(fieldName);
    // A missing field and a field without data both mean "no master", so findField is used rather
    // than the throwing field().
    if (!link.isValid() || link.dataIsNull())
        return KDSRecord();
    const QString master = link.schema().masterTable();
    if (master.isEmpty())
        return KDSRecord();
    const KDSTable table = findTableNear(this->table(), master);
    return table.isNull() ? KDSRecord() : table.findByID(link.asInteger());
}

// An unknown table or link field gives an empty list, not an exception, so a misspelt name looks
// the same as a record without details.
KDSRecordList KDSRecord::detailRecords(const QString &detailTable, const QString &link, bool recursive) const
{
    KDSRecordList result;
    const KDSTable own = table();
    if (own.isNull())
        return result;
    const KDSTable detail = findTableNear(own, detailTable);
    if (detail.isNull())
        return result;
    const KDSTableSchema schema = detail.schema();
    int linkIndex = -1;
    if (!link.isEmpty()) {
        // "~ParentID" and "ParentID" select the same field; only one leading "~" is dropped.
        linkIndex = schema.indexOf(link.startsWith(QLatin1Char('~')) ? link.mid(1) : link);
    } else {
        // The first field whose master is this table wins. The full name is compared, so for a
        // table "App:Node" a master written as "Node" does not match.
        for (int i = 0; i < schema.fieldCount() && linkIndex < 0; ++i) {
            if (schema.field(i).masterTable().compare(own.fullName(), Qt::CaseInsensitive) == 0)
                linkIndex = i;
        }
    }
    if (linkIndex < 0)
        return result;
    QSet<int> visited;
    visited.insert(d->id); // a record is never its own detail, also not through a loop of links
    collectDetails(*detail.data(), linkIndex, d->id, recursive, detail == own, visited, result);
    return result;
}

// ---- expressions ----

UXCData KDSRecord::evalExpr(const QString &expression) const
{
    if (!d)
        throw KDSException(QStringLiteral("operation on a null record"));
    // The expression is compiled against the schema alone; the record's values come in only when
    // it is evaluated.
    const auto compiled = kdsp::ExprCache::compile(*d->schema(), expression, kdsp::ExprMode::Condition);
    kdsp::ExprEvaluator evaluator;
    return UXCData(evaluator.evaluate(*compiled, *d).toVariant());
}
