#include "KDSFieldCell_p.h"

#include "KDSCellArray_p.h"
#include "KDSData_p.h"
#include "KDSException.h"

#include <new>

namespace kdsp {

static_assert(sizeof(QString) == 8 && sizeof(QDateTime) == 8 && sizeof(QByteArray) == 8,
              "the in-place values are one pointer each");
// cells move their in-place values bytewise
static_assert(bool(QTypeInfo<QString>::isRelocatable), "a QString moves bytewise");
static_assert(bool(QTypeInfo<QDateTime>::isRelocatable), "a QDateTime moves bytewise");
static_assert(bool(QTypeInfo<QByteArray>::isRelocatable), "a QByteArray moves bytewise");

namespace {

// A QVariant's type and, for the built-in numbers, its null flag (what isNull() answers for them),
// read in place: userType() and isNull() are calls into Qt, and every field write asks them.
int typeOf(const QVariant &value)
{
    return static_cast<int>(value.data_ptr().type);
}

bool numberIsNull(const QVariant &value)
{
    return value.data_ptr().is_null;
}

} // namespace

FieldCell::FieldCell(const FieldCell &other)
    : m_bits(0)
{
    copyFrom(other);
}

FieldCell &FieldCell::operator=(const FieldCell &other)
{
    if (this != &other) {
        FieldCell copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FieldCell &FieldCell::operator=(FieldCell &&other) noexcept
{
    if (this != &other) {
        if (m_kind >= String)
            release();
        m_bits = other.m_bits;
        m_kind = other.m_kind;
        other.m_kind = Empty;
        other.m_bits = 0;
    }
    return *this;
}

void FieldCell::release()
{
    switch (m_kind) {
    case String:
    case Expr:
        object<QString>()->~QString();
        break;
    case DateTime:
        object<QDateTime>()->~QDateTime();
        break;
    case Bytes:
        object<QByteArray>()->~QByteArray();
        break;
    case Side:
        delete m_side;
        break;
    case Nested: {
        // the cell is empty before the table may go, which frees rows and cells of its own
        TableData *const table = m_table;
        m_kind = Empty;
        m_bits = 0;
        QSharedPointer<TableData> hold = std::move(table->heldByCell);
        return;
    }
    default:
        break;
    }
    m_kind = Empty;
    m_bits = 0;
}

bool FieldCell::holdInPlace(QSharedPointer<TableData> &table)
{
    if (!table || table->heldByCell)
        return false;
    m_table = table.data();
    m_table->heldByCell = std::move(table);
    m_kind = Nested;
    return true;
}

void FieldCell::copyFrom(const FieldCell &other)
{
    switch (other.m_kind) {
    case String:
    case Expr:
        new (m_object) QString(*other.object<QString>());
        break;
    case DateTime:
        new (m_object) QDateTime(*other.object<QDateTime>());
        break;
    case Bytes:
        new (m_object) QByteArray(*other.object<QByteArray>());
        break;
    case Side:
        m_side = new SideBlock(*other.m_side);
        break;
    case Nested:
        // one cell holds a table in place; a copy shares it through a reference of its own
        m_side = new SideBlock{QVariant(), QString(), other.m_table->heldByCell};
        m_kind = Side;
        return;
    default:
        m_bits = other.m_bits;
        break;
    }
    m_kind = other.m_kind;
}

QVariant FieldCell::data() const
{
    switch (m_kind) {
    case Int:
        return QVariant(m_int);
    case Double:
        return QVariant(m_double);
    case Bool:
        return QVariant(m_bool);
    case String:
        return QVariant(*object<QString>());
    case DateTime:
        return QVariant(*object<QDateTime>());
    case Bytes:
        return QVariant(*object<QByteArray>());
    case Side:
        return m_side->data;
    case Empty:
    case Expr:
    case Nested:
        break;
    }
    return QVariant();
}

bool FieldCell::dataIsNull() const
{
    switch (m_kind) {
    case Int:
    case Double:
    case Bool:
        return false;
    case String:
        return object<QString>()->isNull();
    case DateTime:
        return object<QDateTime>()->isNull();
    case Bytes:
        return object<QByteArray>()->isNull();
    case Side:
        return m_side->data.isNull();
    case Empty:
    case Expr:
    case Nested:
        break;
    }
    return true;
}

bool FieldCell::holdsData(const QVariant &value) const
{
    switch (m_kind) {
    case Empty:
    case Expr:
    case Nested:
        return value.isNull();
    case Int:
        return typeOf(value) == QMetaType::Int && !numberIsNull(value) && *static_cast<const int *>(value.constData()) == m_int;
    case Bool:
        return typeOf(value) == QMetaType::Bool && !numberIsNull(value) && *static_cast<const bool *>(value.constData()) == m_bool;
    case Double: {
        if (typeOf(value) != QMetaType::Double || numberIsNull(value))
            break;
        // QVariant compares floats fuzzily (qFuzzyCompare): equal ones are the same data, and ones
        // that are not even near each other are not; only near ones ask QVariant itself
        const double other = *static_cast<const double *>(value.constData());
        if (other == m_double)
            return true;
        if (!qFuzzyCompare(other, m_double))
            return false;
        break;
    }
    case String: {
        const QString &text = *object<QString>();
        if (text.isNull() || value.isNull())
            return text.isNull() && value.isNull();
        return value.userType() == QMetaType::QString && *static_cast<const QString *>(value.constData()) == text;
    }
    default:
        break;
    }
    // floats compare as QVariant does (fuzzily), the rest by their own comparison
    const QVariant stored = data();
    if (stored.isNull() || value.isNull())
        return stored.isNull() && value.isNull();
    return stored.userType() == value.userType() && stored == value;
}

QString FieldCell::expr() const
{
    if (m_kind == Expr)
        return *object<QString>();
    if (m_kind == Side)
        return m_side->expr;
    return QString();
}

bool FieldCell::exprIsEmpty() const
{
    if (m_kind == Expr)
        return object<QString>()->isEmpty();
    if (m_kind == Side)
        return m_side->expr.isEmpty();
    return true;
}

const QSharedPointer<TableData> &FieldCell::nested() const
{
    static const QSharedPointer<TableData> none;
    if (m_kind == Nested)
        return m_table->heldByCell;
    return m_kind == Side ? m_side->nested : none;
}

void FieldCell::setContent(QVariant data, QString expr)
{
    QSharedPointer<TableData> table = m_kind == Side ? std::move(m_side->nested)
                                      : m_kind == Nested ? std::move(m_table->heldByCell)
                                                         : QSharedPointer<TableData>();
    if (m_kind >= String)
        release();
    m_kind = Empty;
    if (table && !data.isValid() && expr.isNull() && holdInPlace(table))
        return;
    if (!table) {
        // the compact forms keep the value exactly: a typed null (QVariant(QVariant::Int)) or another
        // type than the field's goes to the side block, and so does an expression beside data
        if (!data.isValid()) {
            if (!expr.isNull()) {
                new (m_object) QString(std::move(expr));
                m_kind = Expr;
            }
            return;
        }
        if (expr.isNull()) {
            switch (typeOf(data)) {
            case QMetaType::Int:
                if (!numberIsNull(data)) {
                    m_int = *static_cast<const int *>(data.constData());
                    m_kind = Int;
                    return;
                }
                break;
            case QMetaType::Double:
                if (!numberIsNull(data)) {
                    m_double = *static_cast<const double *>(data.constData());
                    m_kind = Double;
                    return;
                }
                break;
            case QMetaType::Bool:
                if (!numberIsNull(data)) {
                    m_bool = *static_cast<const bool *>(data.constData());
                    m_kind = Bool;
                    return;
                }
                break;
            case QMetaType::QString:
                new (m_object) QString(*static_cast<const QString *>(data.constData()));
                m_kind = String;
                return;
            case QMetaType::QDateTime:
                new (m_object) QDateTime(*static_cast<const QDateTime *>(data.constData()));
                m_kind = DateTime;
                return;
            case QMetaType::QByteArray:
                new (m_object) QByteArray(*static_cast<const QByteArray *>(data.constData()));
                m_kind = Bytes;
                return;
            default:
                break;
            }
        }
    }
    m_side = new SideBlock{std::move(data), std::move(expr), std::move(table)};
    m_kind = Side;
}

void FieldCell::setNested(QSharedPointer<TableData> table)
{
    if (m_kind == Side) {
        m_side->nested = std::move(table);
        return;
    }
    if (m_kind == Nested) {
        // the old table goes after the new one is held (they may be the same)
        QSharedPointer<TableData> old = std::move(m_table->heldByCell);
        m_kind = Empty;
        m_bits = 0;
        setNested(std::move(table));
        return;
    }
    if (m_kind == Empty) {
        if (!table || holdInPlace(table))
            return;
        m_side = new SideBlock{QVariant(), QString(), std::move(table)};
        m_kind = Side;
        return;
    }
    QVariant oldData = data();
    QString oldExpr = expr();
    if (m_kind >= String)
        release();
    m_side = new SideBlock{std::move(oldData), std::move(oldExpr), std::move(table)};
    m_kind = Side;
}

void FieldCell::swapContent(QVariant &data, QString &expr)
{
    QVariant oldData = this->data();
    QString oldExpr = this->expr();
    setContent(std::move(data), std::move(expr));
    data = std::move(oldData);
    expr = std::move(oldExpr);
}

// ---- the cells of a record ----------------------------------------------------------------------

CellArray::~CellArray()
{
    FieldCell *heap = m_inPlace ? nullptr : cells();
    destroyCells();
    ::operator delete(heap);
}

void CellArray::destroyCells()
{
    FieldCell *at = cells();
    for (unsigned i = 0; i < m_size; ++i)
        at[i].~FieldCell();
}

void CellArray::resize(size_t size)
{
    if (size == m_size)
        return;
    if (size > maxSize)
        throw KDSException(QStringLiteral("a record holds at most %1 fields, not %2")
                               .arg(QString::number(maxSize), QString::number(size)));
    FieldCell *const old = cells();
    if (size <= m_capacity) {
        for (size_t i = size; i < m_size; ++i)
            old[i].~FieldCell();
        for (size_t i = m_size; i < size; ++i)
            new (old + i) FieldCell();
        m_size = static_cast<quint16>(size);
        return;
    }
    auto *moved = static_cast<FieldCell *>(::operator new(size * sizeof(FieldCell)));
    for (size_t i = 0; i < m_size; ++i)
        new (moved + i) FieldCell(std::move(old[i]));
    for (size_t i = m_size; i < size; ++i)
        new (moved + i) FieldCell();
    destroyCells();
    if (!m_inPlace)
        ::operator delete(old);
    // the room is free now: it keeps the address of the cells
    std::memcpy(room(), &moved, sizeof moved);
    m_size = static_cast<quint16>(size);
    m_capacity = static_cast<quint16>(size);
    m_inPlace = false;
}

} // namespace kdsp
