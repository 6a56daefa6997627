#pragma once

#include "UXCData.h"
#include "KDSRecordPtr.h"
#include "kds_export.h"

#include <QString>
#include <QVariant>

class KDSField;
class KDSModel;
class KDSRecordList;
class KDSTable;

/// A record: an integer id (the value of the schema's primary-key field) and fields read and written
/// by name or by position. Names are found ignoring case. A null handle stands for "not found".
class KDS_EXPORT KDSRecord
{
public:
    KDSRecord() = default;
    explicit KDSRecord(const kdsp::RecordPtr &data) : d(data) {}

    bool isNull() const { return !d; }
    bool isValid() const { return !isNull(); }

    /// -1 while unset.
    int id() const;
    /// An id below 1 clears it (only while the record is in no table).
    void setID(int id);
    /// The owning table; null while the record is detached.
    KDSTable table() const;
    KDSModel model() const;
    /// 0-based position in the table, -1 while detached.
    int recNo() const;

    int fieldCount() const;
    KDSField fields(int index) const;
    /// Null field when the record has no such field.
    KDSField findField(const QString &name) const;
    /// Throws KDSException when the record has no such field.
    KDSField field(const QString &name) const;
    bool hasField(const QString &name) const;

    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    QString asString(const QString &name) const;
    int asInteger(const QString &name) const;
    double asFloat(const QString &name) const;
    bool asBoolean(const QString &name) const;
    bool isNull(const QString &name) const;
    void setIsNull(const QString &name, bool isNull);
    QString expression(const QString &name) const;
    void setExpression(const QString &name, const QString &expression);

    /// Copies every field both records have (by name, ignoring case): data, expression, null state,
    /// and nested tables row by row with their ids. A record in no table takes over the source's id
    /// too; a record in a table keeps its own.
    void assign(const KDSRecord &source);

    /// The record whose id the field holds, in the field's master table; null when there is none.
    KDSRecord masterRecord(const QString &fieldName) const;
    /// Records of the detail table (full name, same model) that point at this record through the link
    /// field: "~Field" names it; empty takes the detail field whose master is this record's table.
    /// Recursive also collects their details in the same table, depth first.
    KDSRecordList detailRecords(const QString &detailTable, const QString &link, bool recursive = false) const;

    /// Scratch value; not stored in files.
    int tag() const;
    void setTag(int tag);

    // ---- expressions ----

    /// Evaluates an expression on this record, names read as in a filter (docs/engine.md,
    /// "Expressions"). Throws KDSException with the text for a syntax error or an unknown name.
    UXCData evalExpr(const QString &expression) const;

    bool operator==(const KDSRecord &other) const { return d == other.d; }
    bool operator!=(const KDSRecord &other) const { return d != other.d; }
    kdsp::RecordPtr data() const { return d; }

private:
    kdsp::RecordPtr d;
};
