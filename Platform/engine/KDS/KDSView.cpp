/*
 * Keeps the records of a view in data that handle copies share, so a sort or refresh through one
 * handle shows in the others. Creation picks the rows from the table once; a refresh of a live
 * view picks them again and reapplies the last sort. Selection and ordering are left to selectRows
 * and SortKeys.
 */
#include "KDSView.h"

#include "KDSException.h"
#include "KDSTable.h"
#include "core/KDSData_p.h"
#include "expr/KDSRowQuery_p.h"
#include "expr/KDSSortKeys_p.h"

namespace kdsp {

struct ViewData
{
    TablePtr table;
    QString filter;
    KDSRecordFilterEvent *accept = nullptr;
    bool isStatic = false;
    QString sortKeys;
    QVector<RecordPtr> rows;
};

} // namespace kdsp

KDSView KDSView::create(const KDSTable &table, const QString &filter, KDSRecordFilterEvent *accept, bool isStatic)
{
    if (table.isNull())
        return KDSView();
    auto data = QSharedPointer<kdsp::ViewData>::create();
    data->table = table.data();
    data->filter = filter;
    // A static view never filters again, so it does not hold on to the event after creation.
    data->accept = isStatic ? nullptr : accept;
    data->isStatic = isStatic;
    data->rows = kdsp::selectRows(*data->table, filter, accept);
    return KDSView(data);
}

bool KDSView::isStatic() const { return d && d->isStatic; }
KDSTable KDSView::table() const { return d ? KDSTable(d->table) : KDSTable(); }
QString KDSView::filter() const { return d ? d->filter : QString(); }
QString KDSView::sortKeys() const { return d ? d->sortKeys : QString(); }
int KDSView::count() const { return d ? d->rows.size() : 0; }

KDSRecord KDSView::record(int index) const
{
    if (!d || index < 0 || index >= d->rows.size())
        return KDSRecord();
    return KDSRecord(d->rows.at(index));
}

void KDSView::sort(const QString &keys)
{
    if (!d)
        throw KDSException(QStringLiteral("operation on a null view"));
    kdsp::SortKeys(*d->table->schema, keys).sort(d->rows);
    d->sortKeys = keys;
}

void KDSView::refresh()
{
    if (!d || d->isStatic)
        return;
    // The new rows are picked and sorted aside, so an exception leaves the view's old rows in
    // place.
    QVector<kdsp::RecordPtr> rows = kdsp::selectRows(*d->table, d->filter, d->accept);
    if (!d->sortKeys.isEmpty())
        kdsp::SortKeys(*d->table->schema, d->sortKeys).sort(rows);
    d->rows = rows;
}
