#pragma once

// The stored content of one field of one record: a 1-byte kind and an 8-byte payload. A model holds a
// cell for every field of every row, so the common contents live in place without a heap block of
// their own: an integer, a float or a boolean by value, a text, a date-time or bytes as the Qt value
// itself (one d-pointer, so equal texts share one buffer through implicit sharing), and the
// expression text of a kind-4 field that holds no data. A nested table alone (the usual content of a
// kind-7 field) is held in place too: the table counts its own references (TablePtr), so the cell's
// reference is one pointer and needs no block of its own. What is rare
// (data and an expression at once, data beside a nested table, a value of another type) goes to a
// side block that only such a cell has.
//
// The kinds and the payloads of a record are stored apart (core/KDSCellArray_p.h): the kinds as one
// byte each, the payloads as words after them, so that a cell costs 9 bytes instead of the 16 that a
// tag beside an 8-aligned word would take. A cell is therefore no object of its own: ConstFieldCell
// and FieldCell refer to the kind's byte and the payload's word of one cell, and are made by the
// record's cell array each time a cell is read or written. They are valid while the record's cells
// stay where they are (a schema that grows may move them to the heap).

#include "KDSTablePtr.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <new>
#include <utility>

namespace kdsp {

struct TableData;
struct CellSideBlock;

/// The payload of one cell; what it holds is told by the cell's kind.
union CellPayload {
    quint64 bits; // the payload as a whole, for moves and clearing
    int i;
    double d;
    bool b;
    CellSideBlock *side;
    alignas(8) unsigned char object[8]; // a QString, QDateTime, QByteArray or TablePtr built in place
};
static_assert(sizeof(CellPayload) == 8 && alignof(CellPayload) == 8, "a payload is one 8-aligned word");

/// Reads one cell. A default-made one refers to no cell (a field beyond the record's cells): it
/// tests false and must not be read.
class ConstFieldCell
{
public:
    ConstFieldCell() noexcept = default;
    ConstFieldCell(const quint8 *kind, const CellPayload *payload) noexcept : m_kind(kind), m_payload(payload) {}

    explicit operator bool() const noexcept { return m_kind != nullptr; }

    /// Whether a cell of this kind may hold a nested table (in place or in a side block), and
    /// whether it holds an object to free: scans over a record's kinds read these alone.
    static bool kindMayHoldTable(quint8 kind) { return kind == Side || kind == Nested; }
    static bool kindOwnsObject(quint8 kind) { return kind >= String; }

    /// The stored data; a null QVariant when there is none.
    QVariant data() const;
    bool dataIsNull() const;
    /// The expression text (the content of a kind-4 field).
    QString expr() const;
    bool exprIsEmpty() const;
    /// Whether the stored data is the given one: both null, or the same value of the same type (as
    /// QVariant compares them). Spares a write of the same value the making of a QVariant.
    bool holdsData(const QVariant &data) const;
    /// The nested table of a kind-7 field; null until made.
    const TablePtr &nested() const;

    /// Typed views for the file writers, without a QVariant: null unless the data is of that type.
    const int *intData() const { return kind() == Int ? &m_payload->i : nullptr; }
    const double *doubleData() const { return kind() == Double ? &m_payload->d : nullptr; }
    const QString *stringData() const { return kind() == String ? object<QString>() : nullptr; }

protected:
    friend class FieldCell; // copies read the other cell's bytes

    enum Kind : quint8 { Empty, Int, Double, Bool, String, DateTime, Bytes, Expr, Side, Nested };

    Kind kind() const { return static_cast<Kind>(*m_kind); }
    template <typename T>
    const T *object() const { return reinterpret_cast<const T *>(m_payload->object); }

    const quint8 *m_kind = nullptr;
    const CellPayload *m_payload = nullptr;
};

/// Reads and writes one cell.
class FieldCell : public ConstFieldCell
{
public:
    FieldCell(quint8 *kind, CellPayload *payload) noexcept : ConstFieldCell(kind, payload) {}

    /// Gives the cell new data and expression; a nested table stays.
    void setContent(QVariant data, QString expr);
    void setNested(TablePtr table);
    /// Exchanges the data and expression with the given ones (a journal revert).
    void swapContent(QVariant &data, QString &expr);
    /// Gives the cell a copy of another's content: texts are shared, a nested table too.
    void assign(ConstFieldCell other);
    /// Empties the cell, freeing what it holds.
    void clear()
    {
        if (kind() >= String) {
            release();
        } else {
            setKind(Empty);
            payload().bits = 0;
        }
    }

    /// For the file readers, without a QVariant: the cell holds this data and nothing else.
    void assignInt(int value) { clear(); payload().i = value; setKind(Int); }
    void assignDouble(double value) { clear(); payload().d = value; setKind(Double); }
    void assignBool(bool value) { clear(); payload().b = value; setKind(Bool); }
    void assignString(QString value)
    {
        clear();
        new (payload().object) QString(std::move(value));
        setKind(String);
    }

private:
    // a FieldCell is made from writable storage only, so its constness may go
    CellPayload &payload() const { return *const_cast<CellPayload *>(m_payload); }
    void setKind(Kind k) const { *const_cast<quint8 *>(m_kind) = k; }
    template <typename T>
    T *object() const { return reinterpret_cast<T *>(payload().object); }

    void release();
    /// Holds the table in place (kind Nested); the cell must be empty.
    void holdInPlace(TablePtr table);
    void putSide(QVariant data, QString expr, TablePtr table);
};

} // namespace kdsp
