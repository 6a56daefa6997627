#pragma once

// The stored content of one field of one record, in 16 bytes: a tag and an 8-byte payload. A model
// holds a cell for every field of every row, so the common contents live in place without a heap
// block of their own: an integer, a float or a boolean by value, a text, a date-time or bytes as the
// Qt value itself (one d-pointer, so equal texts share one buffer through implicit sharing), and the
// expression text of a kind-4 field that holds no data. A nested table alone (the usual content of a
// kind-7 field) is held in place: the cell keeps the table's address, and the table keeps the strong
// reference the cell owns (TableData::heldByCell), so that it needs no block of its own. What is rare (data and an expression at once, data
// beside a nested table, a value of another type) goes to a side block that only such a cell has.

#include <QByteArray>
#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <new>
#include <utility>

namespace kdsp {

struct TableData;

class FieldCell
{
public:
    FieldCell() noexcept : m_bits(0) {}
    FieldCell(const FieldCell &other);
    FieldCell(FieldCell &&other) noexcept : m_bits(other.m_bits), m_kind(other.m_kind)
    {
        // every in-place kind is relocatable (a Qt movable type or a plain pointer): the bytes move
        other.m_kind = Empty;
        other.m_bits = 0;
    }
    FieldCell &operator=(const FieldCell &other);
    FieldCell &operator=(FieldCell &&other) noexcept;
    ~FieldCell()
    {
        if (m_kind >= String)
            release();
    }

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
    const QSharedPointer<TableData> &nested() const;

    /// Gives the cell new data and expression; a nested table stays.
    void setContent(QVariant data, QString expr);
    void setNested(QSharedPointer<TableData> table);
    /// Exchanges the data and expression with the given ones (a journal revert).
    void swapContent(QVariant &data, QString &expr);

    /// For the file readers, without a QVariant: the cell holds this data and nothing else.
    void assignInt(int value) { assignScalar(); m_int = value; m_kind = Int; }
    void assignDouble(double value) { assignScalar(); m_double = value; m_kind = Double; }
    void assignBool(bool value) { assignScalar(); m_bool = value; m_kind = Bool; }
    void assignString(QString value)
    {
        assignScalar();
        new (m_object) QString(std::move(value));
        m_kind = String;
    }

    /// Typed views for the file writers, without a QVariant: null unless the data is of that type.
    const int *intData() const { return m_kind == Int ? &m_int : nullptr; }
    const double *doubleData() const { return m_kind == Double ? &m_double : nullptr; }
    const QString *stringData() const { return m_kind == String ? object<QString>() : nullptr; }

private:
    enum Kind : quint8 { Empty, Int, Double, Bool, String, DateTime, Bytes, Expr, Side, Nested };
    struct SideBlock
    {
        QVariant data;
        QString expr;
        QSharedPointer<TableData> nested;
    };

    template <typename T>
    T *object() { return reinterpret_cast<T *>(m_object); }
    template <typename T>
    const T *object() const { return reinterpret_cast<const T *>(m_object); }

    void release();
    void assignScalar()
    {
        if (m_kind >= String)
            release();
        m_bits = 0;
    }
    void copyFrom(const FieldCell &other);
    /// Holds the table in place (kind Nested), unless another cell holds it so already.
    bool holdInPlace(QSharedPointer<TableData> &table);

    union {
        quint64 m_bits; // the payload as a whole, for moves
        int m_int;
        double m_double;
        bool m_bool;
        SideBlock *m_side;
        TableData *m_table; // kind Nested: the table, whose heldByCell is this cell's reference
        alignas(8) unsigned char m_object[8]; // a QString, QDateTime or QByteArray built in place
    };
    Kind m_kind = Empty;
};

static_assert(sizeof(FieldCell) == 16, "a cell is a tag and an 8-byte payload");

} // namespace kdsp
