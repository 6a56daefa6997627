/*
 * Forwards the calls of a table handle to the shared table data, which holds the rows in order and
 * a lookup from id to record. Most reads on a null handle answer an empty value, while calls that
 * change rows or hand out ids go through checked() and throw. Rows are added, removed and
 * reordered through the data's own row functions, not by editing its row list here. Searches and
 * queries are left to the kdsp helpers, and their results are wrapped in handles again.
 */
#include "KDSTable.h"

#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSIndexFiles.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSRecordList.h"
#include "KDSView.h"
#include "core/KDSData_p.h"
#include "expr/KDSRowQuery_p.h"
#include "expr/KDSSortKeys_p.h"

namespace {

// Stops a null handle before it is dereferenced. The reference does not keep the table alive; the
// handle passed in does.
kdsp::TableData &checked(const kdsp::TablePtr &d)
{
    if (!d)
        throw KDSException(QStringLiteral("operation on a null table"));
    return *d;
}

} // namespace

QString KDSTable::name() const { return d ? d->name : QString(); }
QString KDSTable::nameSpace() const { return d ? d->nameSpace : QString(); }
QString KDSTable::fullName() const { return d ? d->fullName() : QString(); }
int KDSTable::kind() const { return d ? d->kind : 0; }
int KDSTable::tag() const { return d ? d->tag : 0; }
void KDSTable::setTag(int tag) { if (d) d->tag = tag; }

KDSModel KDSTable::model() const
{
    kdsp::ModelData *model = d ? d->model() : nullptr;
    // sharedFromThis joins the ownership that already exists; a new shared pointer made from the
    // plain one would free the model a second time.
    return model ? KDSModel(model->sharedFromThis()) : KDSModel();
}

KDSDatabase KDSTable::database() const
{
    return d && d->database() ? KDSDatabase(d->database()->sharedFromThis()) : KDSDatabase();
}

KDSTableSchema KDSTable::schema() const
{
    return KDSTableSchema(d ? d->schema : kdsp::SchemaPtr());
}

KDSField KDSTable::ownerField() const
{
    if (!d || !d->ownerRecord())
        return KDSField();
    return KDSField(d->ownerRecord()->handle(), d->ownerFieldIndex);
}

int KDSTable::recordCount() const
{
    return d ? d->rows.size() : 0;
}

KDSRecord KDSTable::record(int position) const
{
    // QVector::at does not check its index in release builds, so positions outside the rows are
    // caught here. KDSPropTable relies on this: record(0) of an empty table is a null record.
    if (!d || position < 0 || position >= d->rows.size())
        return KDSRecord();
    return KDSRecord(d->rows.at(position));
}

KDSRecord KDSTable::operator[](int position) const
{
    return record(position);
}

KDSRecord KDSTable::findByID(int id) const
{
    if (!d)
        return KDSRecord();
    kdsp::RecordData *record = d->byId.value(id, nullptr);
    // handle() turns the plain pointer into a counted reference, so the caller's record stays
    // valid even if its row is removed later.
    return record ? KDSRecord(record->handle()) : KDSRecord();
}

KDSRecord KDSTable::newRecord() const
{
    kdsp::TableData &table = checked(d);
    // The record shares the table's schema and is sized to its present fields. It stays outside
    // the rows until append or insert takes it.
    auto record = kdsp::RecordData::create(table.schema, table.schema->fields.size());
    return KDSRecord(record);
}

void KDSTable::append(const KDSRecord &record)
{
    kdsp::TableData &table = checked(d);
    // The row count is the position just past the last row, so inserting there appends.
    table.insertRow(table.rows.size(), record.data());
}

void KDSTable::insert(int position, const KDSRecord &record)
{
    checked(d).insertRow(position, record.data());
}

void KDSTable::remove(int position)
{
    checked(d).takeRow(position);
}

void KDSTable::remove(const KDSRecord &record)
{
    kdsp::TableData &table = checked(d);
    // recNo() is a position in the record's own table. Without this test, a record at position 3
    // of another table would remove the unrelated row 3 here.
    if (record.isNull() || record.data()->table() != &table)
        throw KDSException(QStringLiteral("the record is not in table \"%1\"").arg(table.fullName()));
    table.takeRow(record.recNo());
}

void KDSTable::move(int from, int to)
{
    checked(d).moveRow(from, to);
}

void KDSTable::clear()
{
    checked(d).clearRows();
}

void KDSTable::appendFrom(const KDSTable &source)
{
    kdsp::TableData &table = checked(d);
    // A table appended to itself is left unchanged, since each of its ids is already taken.
    if (source.isNull() || source.d == d)
        return;
    // check every id first, so that a refused copy adds nothing
    const auto sourceRows = source.d->rows;
    for (const auto &row : sourceRows) {
        // With ids 1 and 2 here and 3 and 2 in the source, a check made row by row would add 3
        // before refusing 2. Ids below 1 are unset and cannot clash.
        if (row->id >= 1 && table.byId.contains(row->id))
            throw KDSException(QStringLiteral("table \"%1\" already holds a record with id %2")
                                   .arg(table.fullName(), QString::number(row->id)));
    }
    table.rows.reserve(table.rows.size() + sourceRows.size());
    for (const auto &row : sourceRows) {
        // The copy is filled and given its id while still in no table, because only then may an
        // unset id be cleared; append gives such a row a fresh id.
        KDSRecord copy = newRecord();
        copy.assign(KDSRecord(row));
        copy.setID(row->id); // the key keeps its id even where the two schemas name it differently
        append(copy);
    }
}

int KDSTable::primaryKeyNewVal() const
{
    return checked(d).allocateId();
}

KDSIndexFiles KDSTable::indexFiles() const
{
    return KDSIndexFiles(d);
}

// ---- record lists, views, locate, sort and queries ----

KDSRecordList KDSTable::createRecordList(const QString &filter, KDSRecordFilterEvent *accept) const
{
    KDSRecordList list;
    if (!d)
        return list;
    const auto rows = kdsp::selectRows(*d, filter, accept);
    for (const auto &row : rows)
        list.append(KDSRecord(row));
    return list;
}

KDSView KDSTable::createView(const QString &filter, KDSRecordFilterEvent *accept) const
{
    // The last argument chooses between a live view (false) and a static one (true).
    return KDSView::create(*this, filter, accept, false);
}

KDSView KDSTable::createStaticView(const QString &filter) const
{
    // No callback is passed, so the caller has nothing to keep alive for this view.
    return KDSView::create(*this, filter, nullptr, true);
}

KDSRecord KDSTable::locate(const QString &keyFields, const QVariant &values, int from) const
{
    if (!d)
        return KDSRecord();
    kdsp::RecordData *row = kdsp::locateRow(*d, keyFields, values, from);
    return row ? KDSRecord(row->handle()) : KDSRecord();
}

// To step through all matches, pass the last result's recNo() + 1 as from: after a match at
// position 4, search again from 5. The same works for locate.
KDSRecord KDSTable::locateEx(const QString &condition, int from) const
{
    if (!d)
        return KDSRecord();
    kdsp::RecordData *row = kdsp::locateRowWhere(*d, condition, from);
    return row ? KDSRecord(row->handle()) : KDSRecord();
}

void KDSTable::sort(const QString &keys)
{
    kdsp::TableData &table = checked(d);
    // The keys are read before any row is touched, so a bad key throws with the order unchanged.
    const kdsp::SortKeys sortKeys(*table.schema, keys);
    // Sorting works on a copy of the row list; the table keeps its order until reorderRows takes
    // over the result.
    QVector<kdsp::RecordPtr> rows = table.rows;
    if (sortKeys.sort(rows))
        table.reorderRows(rows); // the one way rows change order, so that the change is journaled
}

bool KDSTable::prepareIndex(const QString &fieldName)
{
    kdsp::TableData &table = checked(d);
    const int field = table.schema->indexOf(fieldName);
    // An unknown name throws, while a known field that cannot be indexed only answers false below.
    if (field < 0)
        throw KDSException(QStringLiteral("table \"%1\" has no field \"%2\"").arg(table.fullName(), fieldName));
    return kdsp::prepareEqualIndex(table, field);
}

KDSTable KDSTable::executeSQL(const QString &sql, bool reserved) const
{
    Q_UNUSED(reserved)
    if (!d)
        return KDSTable();
    const kdsp::TableData &table = *d;
    // Only the table name is taken from the query here. It is tried on this table, then in its
    // database, then in the model's databases in order, and the first hit wins.
    const QString name = kdsp::selectedTableName(sql);
    KDSTable source;
    // Both the full name and the bare name fit this table, so "App:Node" and "Node" both select a
    // table App:Node. A nested table, which has no database, can be queried by its own name this
    // way.
    if (table.fullName().compare(name, Qt::CaseInsensitive) == 0 || table.name.compare(name, Qt::CaseInsensitive) == 0)
        source = *this;
    const KDSDatabase own = database();
    if (source.isNull() && !own.isNull())
        source = own.findTable(name);
    const KDSModel owner = model();
    for (int i = 0; source.isNull() && i < owner.databaseCount(); ++i)
        source = owner.database(i).findTable(name);
    if (source.isNull())
        throw KDSException(QStringLiteral("the query \"%1\" names no table of the model").arg(sql));
    // The schema is cloned as well; sharing it would let a field added to the copy show up in the
    // source.
    return KDSTable(kdsp::cloneTable(*source.d, source.d->schema->clone()));
}
