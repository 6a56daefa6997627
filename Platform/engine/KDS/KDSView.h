#pragma once

#include "KDSRecord.h"
#include "kds_export.h"

#include <QSharedPointer>
#include <QString>

namespace kdsp { struct ViewData; }
class KDSRecordFilterEvent;
class KDSTable;

/// Records of a table picked by a filter, in table order until sorted. A live view (createView) picks
/// its records again on refresh() and keeps its sort order; a static view (createStaticView) keeps the
/// records it was made with. A value handle: copies share one view; the default handle is null.
class KDS_EXPORT KDSView
{
public:
    KDSView() = default;
    explicit KDSView(const QSharedPointer<kdsp::ViewData> &data) : d(data) {}

    bool isNull() const { return !d; }
    bool isValid() const { return !isNull(); }
    bool isStatic() const;
    KDSTable table() const;
    QString filter() const;
    /// The keys of the last sort, empty while unsorted.
    QString sortKeys() const;

    int count() const;
    KDSRecord record(int index) const;
    KDSRecord operator[](int index) const { return record(index); }

    /// Orders the view's records (see KDSTable::sort for the keys); a live view keeps the order across
    /// refresh(). Throws KDSException for bad keys.
    void sort(const QString &keys);
    /// Live view: picks the records of the table again (the filter event, when one was given, must
    /// still exist) and sorts them. Static view: nothing changes.
    void refresh();

    bool operator==(const KDSView &other) const { return d == other.d; }
    bool operator!=(const KDSView &other) const { return d != other.d; }

private:
    friend class KDSTable;
    static KDSView create(const KDSTable &table, const QString &filter, KDSRecordFilterEvent *accept, bool isStatic);

    QSharedPointer<kdsp::ViewData> d;
};
