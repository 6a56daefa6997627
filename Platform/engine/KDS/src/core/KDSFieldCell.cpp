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
static_assert(sizeof(TablePtr) == 8 && bool(QTypeInfo<TablePtr>::isRelocatable), "a table reference is one pointer that moves bytewise");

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

struct CellSideBlock
{
    QVariant data;
    QString expr;
    TablePtr nested;
};

void FieldCell::release()
{
    switch (kind()) {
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
        delete payload().side;
        break;
    case Nested: {
        // the cell is empty before the table may go, which frees rows and cells of its own
        TablePtr hold = std::move(*object<TablePtr>());
        object<TablePtr>()->~TablePtr();
        setKind(Empty);
        payload().bits = 0;
        return;
    }
    default:
        break;
    }
    setKind(Empty);
    payload().bits = 0;
}

void FieldCell::holdInPlace(TablePtr table)
{
    new (payload().object) TablePtr(std::move(table));
    setKind(Nested);
}

void FieldCell::putSide(QVariant data, QString expr, TablePtr table)
{
    payload().side = new CellSideBlock{std::move(data), std::move(expr), std::move(table)};
    setKind(Side);
}

void FieldCell::assign(ConstFieldCell other)
{
    if (other.m_kind == m_kind)
        return;
    // the copy is made before this cell lets its content go: the source may hang below it (a text
    // shared by both, a side block holding the table that holds the source)
    const Kind from = other.kind();
    const CellPayload source = *other.m_payload;
    CellPayload copy;
    copy.bits = 0;
    Kind made = from;
    switch (from) {
    case String:
    case Expr:
        new (copy.object) QString(*reinterpret_cast<const QString *>(source.object));
        break;
    case DateTime:
        new (copy.object) QDateTime(*reinterpret_cast<const QDateTime *>(source.object));
        break;
    case Bytes:
        new (copy.object) QByteArray(*reinterpret_cast<const QByteArray *>(source.object));
        break;
    case Side:
        copy.side = new CellSideBlock(*source.side);
        break;
    case Nested:
        // the copy shares the table through a reference of its own
        new (copy.object) TablePtr(*reinterpret_cast<const TablePtr *>(source.object));
        break;
    default:
        copy.bits = source.bits;
        break;
    }
    clear();
    payload() = copy;
    setKind(made);
}

QVariant ConstFieldCell::data() const
{
    switch (kind()) {
    case Int:
        return QVariant(m_payload->i);
    case Double:
        return QVariant(m_payload->d);
    case Bool:
        return QVariant(m_payload->b);
    case String:
        return QVariant(*object<QString>());
    case DateTime:
        return QVariant(*object<QDateTime>());
    case Bytes:
        return QVariant(*object<QByteArray>());
    case Side:
        return m_payload->side->data;
    case Empty:
    case Expr:
    case Nested:
        break;
    }
    return QVariant();
}

bool ConstFieldCell::dataIsNull() const
{
    switch (kind()) {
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
        return m_payload->side->data.isNull();
    case Empty:
    case Expr:
    case Nested:
        break;
    }
    return true;
}

bool ConstFieldCell::holdsData(const QVariant &value) const
{
    switch (kind()) {
    case Empty:
    case Expr:
    case Nested:
        return value.isNull();
    case Int:
        return typeOf(value) == QMetaType::Int && !numberIsNull(value) && *static_cast<const int *>(value.constData()) == m_payload->i;
    case Bool:
        return typeOf(value) == QMetaType::Bool && !numberIsNull(value) && *static_cast<const bool *>(value.constData()) == m_payload->b;
    case Double: {
        if (typeOf(value) != QMetaType::Double || numberIsNull(value))
            break;
        // QVariant compares floats fuzzily (qFuzzyCompare): equal ones are the same data, and ones
        // that are not even near each other are not; only near ones ask QVariant itself
        const double other = *static_cast<const double *>(value.constData());
        if (other == m_payload->d)
            return true;
        if (!qFuzzyCompare(other, m_payload->d))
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

QString ConstFieldCell::expr() const
{
    if (kind() == Expr)
        return *object<QString>();
    if (kind() == Side)
        return m_payload->side->expr;
    return QString();
}

bool ConstFieldCell::exprIsEmpty() const
{
    if (kind() == Expr)
        return object<QString>()->isEmpty();
    if (kind() == Side)
        return m_payload->side->expr.isEmpty();
    return true;
}

const TablePtr &ConstFieldCell::nested() const
{
    static const TablePtr none;
    if (kind() == Nested)
        return *object<TablePtr>();
    return kind() == Side ? m_payload->side->nested : none;
}

void FieldCell::setContent(QVariant data, QString expr)
{
    TablePtr table = kind() == Side ? std::move(payload().side->nested)
                     : kind() == Nested ? std::move(*object<TablePtr>())
                                        : TablePtr();
    clear();
    if (table && !data.isValid() && expr.isNull()) {
        holdInPlace(std::move(table));
        return;
    }
    if (!table) {
        // the compact forms keep the value exactly: a typed null (QVariant(QVariant::Int)) or another
        // type than the field's goes to the side block, and so does an expression beside data
        if (!data.isValid()) {
            if (!expr.isNull()) {
                new (payload().object) QString(std::move(expr));
                setKind(Expr);
            }
            return;
        }
        if (expr.isNull()) {
            switch (typeOf(data)) {
            case QMetaType::Int:
                if (!numberIsNull(data)) {
                    payload().i = *static_cast<const int *>(data.constData());
                    setKind(Int);
                    return;
                }
                break;
            case QMetaType::Double:
                if (!numberIsNull(data)) {
                    payload().d = *static_cast<const double *>(data.constData());
                    setKind(Double);
                    return;
                }
                break;
            case QMetaType::Bool:
                if (!numberIsNull(data)) {
                    payload().b = *static_cast<const bool *>(data.constData());
                    setKind(Bool);
                    return;
                }
                break;
            case QMetaType::QString:
                new (payload().object) QString(*static_cast<const QString *>(data.constData()));
                setKind(String);
                return;
            case QMetaType::QDateTime:
                new (payload().object) QDateTime(*static_cast<const QDateTime *>(data.constData()));
                setKind(DateTime);
                return;
            case QMetaType::QByteArray:
                new (payload().object) QByteArray(*static_cast<const QByteArray *>(data.constData()));
                setKind(Bytes);
                return;
            default:
                break;
            }
        }
    }
    putSide(std::move(data), std::move(expr), std::move(table));
}

void FieldCell::setNested(TablePtr table)
{
    if (kind() == Side) {
        payload().side->nested = std::move(table);
        return;
    }
    if (kind() == Nested) {
        // the old table goes after the new one is held (they may be the same)
        TablePtr old = std::move(*object<TablePtr>());
        if (table)
            *object<TablePtr>() = std::move(table);
        else
            release();
        return;
    }
    if (kind() == Empty) {
        if (table)
            holdInPlace(std::move(table));
        return;
    }
    QVariant oldData = data();
    QString oldExpr = expr();
    clear();
    putSide(std::move(oldData), std::move(oldExpr), std::move(table));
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
    destroyCells(0);
    if (!m_inPlace)
        ::operator delete(cells());
}

void CellArray::destroyCells(size_t from)
{
    unsigned char *const at = cells();
    CellPayload *const payload = payloads(at);
    const size_t count = m_size;
    for (size_t i = from; i < count; ++i) {
        if (ConstFieldCell::kindOwnsObject(at[i]))
            FieldCell(at + i, payload + i).clear();
    }
}

void CellArray::resize(size_t size)
{
    if (size == m_size)
        return;
    if (size > maxSize)
        throw KDSException(QStringLiteral("a record holds at most %1 fields, not %2")
                               .arg(QString::number(maxSize), QString::number(size)));
    if (size <= m_capacity) {
        if (size < m_size)
            destroyCells(size);
        unsigned char *const at = cells();
        // new cells are empty: kind 0, payload 0
        if (size > m_size) {
            std::memset(at + m_size, 0, size - m_size);
            std::memset(static_cast<void *>(payloads(at) + m_size), 0, (size - m_size) * sizeof(CellPayload));
        }
        m_size = static_cast<quint16>(size);
        return;
    }
    // every in-place content is relocatable (a Qt movable type or a plain pointer): the bytes move
    auto *const moved = static_cast<unsigned char *>(::operator new(roomBytes(size)));
    unsigned char *const old = cells();
    const size_t movedKinds = kindBytes(size);
    std::memcpy(moved, old, m_size);
    std::memset(moved + m_size, 0, movedKinds - m_size);
    std::memcpy(moved + movedKinds, static_cast<const void *>(payloads(old)), m_size * sizeof(CellPayload));
    std::memset(moved + movedKinds + m_size * sizeof(CellPayload), 0, (size - m_size) * sizeof(CellPayload));
    if (!m_inPlace)
        ::operator delete(old);
    // the room is free now: it keeps the address of the cells
    std::memcpy(room(), &moved, sizeof moved);
    m_size = static_cast<quint16>(size);
    m_capacity = static_cast<quint16>(size);
    m_inPlace = false;
}

} // namespace kdsp
