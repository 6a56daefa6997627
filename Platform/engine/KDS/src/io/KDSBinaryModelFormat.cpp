/*
 * Writes a model to the bytes of a binary file and reads it back. BinaryWriter walks the
 * databases, tables, schemas and rows and appends them to a growing buffer, then fills in the body
 * size and checksum that the header left open. BinaryReader verifies the header first, then moves
 * one cursor through the body and hands what it finds to a ModelAssembler, which builds the model.
 * The body has no markers between values, so the two classes must handle the same values in the
 * same order and widths. A schema comes before its rows because it alone tells how to read their
 * cells.
 */
#include "KDSBinaryModelFormat_p.h"

#include "KDSCrc32_p.h"
#include "KDSException.h"
#include "KDSModelAssembler_p.h"
#include "KDSModelFileRules_p.h"
#include "KDSTextInterner_p.h"

#include <QDateTime>
#include <QtEndian>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace kdsp {

namespace {

constexpr char c_magic[8] = {'\x89', 'K', 'D', 'S', '\r', '\n', '\x1a', '\n'};

// Cell flags: which parts of a field's content follow.
constexpr quint8 c_nHasData = 1;
constexpr quint8 c_nHasExpr = 2;

// How a date-time's clock is stored (local time, UTC, an offset from UTC).
constexpr quint8 c_nLocalTime = 0;
constexpr quint8 c_nUtc = 1;
// Only this clock is followed by a further value, the offset in seconds as a 32-bit integer.
constexpr quint8 c_nOffsetFromUtc = 2;
// About 275000 years either side of 1970; beyond that QDateTime's own arithmetic can overflow.
constexpr qint64 c_nMaxEpochMSecs = 8640000000000000LL;
constexpr int c_nMaxUtcOffset = 24 * 3600;

// Gives direct access to the value inside the variant, or null when it holds another type. The
// pointer is good only as long as the variant lives unchanged.
template <typename T>
const T *variantData(const QVariant &value, int type)
{
    return value.userType() == type ? static_cast<const T *>(value.constData()) : nullptr;
}

// An append-only little-endian buffer. m_buffer is kept larger than what has been written, and
// m_pos tells how much of it counts.
class Writer
{
public:
    Writer()
    {
        m_buffer.resize(1 << 16);
        m_data = m_buffer.data();
        m_pos = 0;
    }

    // Cuts off the unused tail and gives the buffer away. m_data and m_pos are not reset, so this
    // has to be the last call on a Writer.
    QByteArray take()
    {
        m_buffer.resize(static_cast<int>(m_pos));
        return std::move(m_buffer);
    }

    qint64 pos() const { return m_pos; }
    // The pointer is valid only until the next write, which may move the buffer.
    const uchar *at(qint64 offset) const { return reinterpret_cast<const uchar *>(m_data) + offset; }
    /// Overwrites bytes written before (the header's size and checksum).
    template <typename T>
    void patch(qint64 offset, T v)
    {
        // m_pos stays where it is, so the range must lie within bytes that were written before.
        const T le = qToLittleEndian(v);
        std::memcpy(m_data + offset, &le, sizeof le);
    }

    void u8(quint8 v) { *reserve(1) = static_cast<char>(v); }
    void u32(quint32 v) { qToLittleEndian(v, reserve(4)); }
    void i32(qint32 v) { qToLittleEndian(v, reserve(4)); }
    void i64(qint64 v) { qToLittleEndian(v, reserve(8)); }
    void u64(quint64 v) { qToLittleEndian(v, reserve(8)); }
    // Copies the bit pattern, so that every double, including negative zero and NaN, is stored
    // without conversion.
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void raw(const void *data, qint64 size) { std::memcpy(reserve(size), data, static_cast<size_t>(size)); }

    // The length counts UTF-16 units, not bytes or characters: "ab" gives the number 2 and 4 bytes
    // of text, 8 bytes in all. A null text and an empty one both become a length of 0.
    void str(const QString &s)
    {
        const qint64 n = s.size();
        char *out = reserve(4 + 2 * n);
        qToLittleEndian(static_cast<quint32>(n), out);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        std::memcpy(out + 4, s.constData(), static_cast<size_t>(2 * n));
#else
        qToLittleEndian<quint16>(s.utf16(), n, out + 4);
#endif
    }

    void bytes(const QByteArray &b)
    {
        u32(static_cast<quint32>(b.size()));
        raw(b.constData(), b.size());
    }

private:
    // Makes room for n bytes and moves the position past them. The caller must fill them before
    // the next reserve(), as that may move the buffer.
    char *reserve(qint64 n)
    {
        if (m_buffer.size() - m_pos < n)
            grow(n);
        char *out = m_data + m_pos;
        m_pos += n;
        return out;
    }

    void grow(qint64 n)
    {
        const qint64 needed = m_pos + n;
        if (needed > modelfile::c_nMaxFileSize)
            throw KDSException(QStringLiteral("the model is too large for one file"));
        // At least doubling keeps the number of copies low: with 65536 bytes, 65000 of them used,
        // a request for 1000 needs 66000 and gets 131072. The cap cannot cut below the need, which
        // was checked against the same limit above.
        m_buffer.resize(static_cast<int>(qMin(qMax<qint64>(needed, 2 * qint64(m_buffer.size())), modelfile::c_nMaxFileSize)));
        m_data = m_buffer.data();
    }

    QByteArray m_buffer;
    char *m_data;  // m_buffer's bytes, kept apart so that writes need no detach check
    qint64 m_pos;
};

// Writes one model and is then used up, since write() gives its buffer away. Changing the order or
// width of anything written here changes the format, and BinaryReader must follow.
class BinaryWriter
{
public:
    QByteArray write(const ModelData &model)
    {
        m_out.raw(c_magic, sizeof c_magic);
        m_out.u32(BinaryModelFormat::c_nFormatVersion);
        // The flags, none of which is defined: the reader refuses any value but 0.
        m_out.u32(0);
        m_out.u64(0);  // body size, filled in below
        m_out.u32(0);  // checksum, filled in below
        m_out.str(model.version);
        m_out.i32(model.nextId);
        m_out.u32(static_cast<quint32>(model.databases.size()));
        for (const auto &database : model.databases) {
            m_out.str(database->name);
            m_out.u32(static_cast<quint32>(database->tables.size()));
            for (const auto &table : database->tables) {
                m_out.str(table->nameSpace);
                m_out.str(table->name);
                m_out.i32(table->kind);
                writeSchema(*table->schema);
                writeRows(*table, *table->schema);
            }
        }
        // The size is known only now. The header is 8 bytes of magic, 4 of version, 4 of flags, 8
        // of size and 4 of checksum, 28 in all, which puts the size at offset 16 and the checksum
        // at 24.
        const qint64 bodySize = m_out.pos() - BinaryModelFormat::c_nHeaderSize;
        m_out.patch<quint64>(16, static_cast<quint64>(bodySize));
        // The checksum covers the body alone, so patching the header does not affect it.
        m_out.patch<quint32>(24, crc32(m_out.at(BinaryModelFormat::c_nHeaderSize), bodySize));
        return m_out.take();
    }

private:
    void writeSchema(const TableSchemaData &schema)
    {
        m_out.u32(static_cast<quint32>(schema.fields.size()));
        for (const auto &field : schema.fields) {
            m_out.str(field->name);
            m_out.u8(static_cast<quint8>(field->dataType));
            m_out.u8(static_cast<quint8>(field->kind));
            m_out.str(field->masterTable);
            m_out.str(field->nullExpr);
            // The nested schema follows its field directly, to any depth. A field without one
            // still gets an empty schema of 16 bytes (four zero counts or lengths), because the
            // reader expects a schema after each field of this kind.
            if (field->kind == fkTable)
                writeSchema(field->nested ? *field->nested : TableSchemaData());
        }
        // Comes after the fields, so that the reader has them all when it sets the primary key.
        m_out.str(schema.primaryKey);
        m_out.u32(static_cast<quint32>(schema.macros.size()));
        for (const auto &macro : schema.macros) {
            m_out.str(macro->code);
            m_out.str(macro->aliasCode);
            m_out.str(macro->description);
            m_out.str(macro->valueExpr);
            m_out.str(macro->extData);
            m_out.str(macro->remark);
        }
        m_out.u32(static_cast<quint32>(schema.indexFields.size()));
        for (const QString &name : schema.indexFields)
            m_out.str(name);
    }

    // Writes the row count, then for each row its id and its cells in schema order. Nested tables
    // are written in place by recursion, without a schema of their own, as that stands once in the
    // enclosing schema.
    void writeRows(const TableData &table, const TableSchemaData &schema)
    {
        const int fieldCount = schema.fields.size();
        m_out.u32(static_cast<quint32>(table.rows.size()));
        for (const auto &row : table.rows) {
            m_out.i32(row->id);
            for (int i = 0; i < fieldCount; ++i) {
                // The primary key cell is not stored. The reader skips the same index, so both
                // sides must arrive at the same primaryKeyIndex or the cells after it shift.
                if (i == schema.primaryKeyIndex)
                    continue;
                const FieldSchemaData &field = *schema.fields.at(i);
                const ConstFieldCell cell = row->cellAt(i);
                if (field.kind == fkTable) {
                    const TableData *nested = cell ? cell.nested().data() : nullptr;
                    if (nested && !nested->rows.isEmpty()) {
                        // The field's schema goes first because it is the one in the file, and the
                        // reader decodes the nested rows by it.
                        writeRows(*nested, field.nested ? *field.nested : *nested->schema);
                    } else {
                        // A missing nested table and one without rows look the same in the file.
                        m_out.u32(0);
                    }
                    continue;
                }
                // Null data is expressed by the missing flag, not by a value. A table-typed field
                // never gets data here, and the reader treats such data as an error.
                const bool hasData = cell && !cell.dataIsNull() && field.dataType != dtTable;
                const bool hasExpr = cell && !cell.exprIsEmpty();
                // One byte tells what follows: 0 nothing, 1 data, 2 an expression, 3 data and then
                // the expression. An empty cell thus costs a single byte.
                m_out.u8((hasData ? c_nHasData : 0) | (hasExpr ? c_nHasExpr : 0));
                if (hasData)
                    writeData(field, cell);
                if (hasExpr)
                    m_out.str(cell.expr());
            }
        }
    }

    // the common cases straight from the cell, without a QVariant
    void writeData(const FieldSchemaData &field, ConstFieldCell cell)
    {
        // Each shortcut applies only if the cell holds exactly the expected type; otherwise
        // control reaches the QVariant overload below. Both ways must produce the same layout, as
        // the file does not tell which was taken.
        if (field.dataType == dtInteger) {
            if (const int *v = cell.intData())
                return m_out.i32(*v);
        } else if (field.dataType == dtFloat) {
            if (const double *v = cell.doubleData())
                return m_out.f64(*v);
        } else if (field.dataType == dtString || field.dataType == dtUnknown) {
            if (const QString *v = cell.stringData())
                return m_out.str(*v);
        }
        writeData(field, cell.data());
    }

    // Converts a value of another type to the field's type, since the file keeps no type per cell
    // and the reader goes by the field's dataType.
    void writeData(const FieldSchemaData &field, const QVariant &value)
    {
        switch (field.dataType) {
        case dtInteger:
            if (const int *v = variantData<int>(value, QMetaType::Int))
                m_out.i32(*v);
            else
                m_out.i32(value.toInt());
            return;
        case dtFloat:
            if (const double *v = variantData<double>(value, QMetaType::Double))
                m_out.f64(*v);
            else
                m_out.f64(value.toDouble());
            return;
        case dtBoolean:
            m_out.u8(value.toBool() ? 1 : 0);
            return;
        case dtDateTime:
            writeDateTime(field, value.toDateTime());
            return;
        case dtBytes:
            if (const QByteArray *v = variantData<QByteArray>(value, QMetaType::QByteArray))
                m_out.bytes(*v);
            else
                m_out.bytes(value.toByteArray());
            return;
        case dtString:
        case dtUnknown:
        case dtTable:
            break;
        }
        if (const QString *v = variantData<QString>(value, QMetaType::QString))
            m_out.str(*v);
        else
            m_out.str(value.toString());
    }

    // Stores the instant, a byte for the clock and, for an offset, its seconds: 9 or 13 bytes.
    // Invalid date-times are refused here, and so are instants beyond the limit that the reader
    // applies.
    void writeDateTime(const FieldSchemaData &field, const QDateTime &value)
    {
        const qint64 msecs = value.toMSecsSinceEpoch();
        if (!value.isValid() || msecs > c_nMaxEpochMSecs || msecs < -c_nMaxEpochMSecs)
            throw KDSException(QStringLiteral("the date-time of field \"") % field.name
                               % QStringLiteral("\" is out of the range a model file holds"));
        m_out.i64(msecs);
        switch (value.timeSpec()) {
        // Local time is kept as an instant too, so on a machine in another time zone it reads back
        // as the same moment with a different clock reading.
        case Qt::LocalTime:
            m_out.u8(c_nLocalTime);
            break;
        case Qt::UTC:
            m_out.u8(c_nUtc);
            break;
        case Qt::OffsetFromUTC:
        case Qt::TimeZone:
            // a named zone is kept as its offset at that instant: the same instant reads back
            m_out.u8(c_nOffsetFromUtc);
            m_out.i32(value.offsetFromUtc());
            break;
        }
    }

    Writer m_out;
};

// Reads through a cursor m_p that stays between m_begin and m_end; each read checks the remaining
// bytes before it touches them. The pointers lead into the caller's byte array, which must outlive
// the reader. Errors leave through the assembler's fail(), which does not return.
class BinaryReader
{
public:
    BinaryReader(const QByteArray &bytes, ModelAssembler &assembler)
        : m_begin(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_p(m_begin)
        , m_end(m_begin + bytes.size())
        , m_a(assembler)
    {
    }

    QSharedPointer<ModelData> read()
    {
        readHeader();
        m_a.model()->version = str();
        const qint32 nextId = i32();
        const quint32 databaseCount = u32();
        // The third argument is the least size of one item: a database takes at least 8 bytes, 4
        // for the length of its name and 4 for its table count. With 20 bytes left, there can be
        // no more than 2 of them.
        m_a.checkCount(databaseCount, remaining(), 8, "databases");
        for (quint32 d = 0; d < databaseCount; ++d) {
            const QString name = str();
            m_a.enter("database", name);
            DatabaseData &database = m_a.addDatabase(name);
            const quint32 tableCount = u32();
            m_a.checkCount(tableCount, remaining(), 30, "tables");
            for (quint32 t = 0; t < tableCount; ++t) {
                const QString nameSpace = str();
                const QString tableName = str();
                const qint32 kind = i32();
                m_a.enter("table", nameSpace.isEmpty() ? tableName : nameSpace % QLatin1Char(':') % tableName);
                auto schema = SchemaPtr(new TableSchemaData);
                // The schema is filled before the table is added, and the rows come last because
                // readRows() decodes them by the table's schema. A top-level schema counts as
                // depth 1.
                readSchema(*schema, 1);
                TableData &table = m_a.addTable(database, nameSpace, tableName, kind, schema);
                readRows(table, u32());
                m_a.leave();
            }
            m_a.leave();
        }
        // readHeader() has already matched the body size to the bytes at hand, so this catches a
        // body whose content ends before its stated size.
        if (m_p != m_end)
            m_a.fail(QStringLiteral("%1 bytes follow the model").arg(remaining()));
        return m_a.finish(nextId);
    }

private:
    qint64 remaining() const { return m_end - m_p; }
    qint64 offset() const { return m_p - m_begin; }

    [[noreturn]] void truncated() const
    {
        m_a.fail(QStringLiteral("the file ends too early (at byte %1)").arg(offset()));
    }

    // Compares a distance instead of forming m_p + n, which could point beyond the array.
    void need(qint64 n) const
    {
        if (m_end - m_p < n)
            truncated();
    }

    quint8 u8()
    {
        need(1);
        return *m_p++;
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        return v;
    }
    qint32 i32() { return static_cast<qint32>(u32()); }
    qint64 i64()
    {
        need(8);
        const qint64 v = qFromLittleEndian<qint64>(m_p);
        m_p += 8;
        return v;
    }
    double f64()
    {
        need(8);
        const quint64 bits = qFromLittleEndian<quint64>(m_p);
        m_p += 8;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    QString str()
    {
        const quint32 n = u32();
        // Halving the remainder avoids doubling n, which could overflow 32 bits. With 7 bytes left
        // at most 3 units fit, so a length of 4 fails. The check comes before the allocation, so a
        // damaged length cannot ask for huge memory.
        if (n > remaining() / 2)
            truncated();
        if (n == 0)
            return QString(QLatin1String(""));
        QString s(static_cast<int>(n), Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        std::memcpy(s.data(), m_p, 2 * size_t(n));
#else
        qFromLittleEndian<quint16>(m_p, n, s.data());
#endif
        m_p += 2 * qint64(n);
        return s;
    }

    // a nested table per row asks for the same schema's trials again and again: the last one is kept
    std::vector<TextInterner::FieldTrial> &trialsOf(const TableSchemaData &schema)
    {
        if (m_lastTrials && m_lastSchema == &schema)
            return *m_lastTrials;
        // The map is keyed by the schema's address, so schemas must stay in place while rows are
        // read. Its elements do not move when others are added, so m_lastTrials and the references
        // held by outer readRows() calls survive the entries made for nested tables.
        std::vector<TextInterner::FieldTrial> &trials = m_trials[&schema];
        // Field i has its data trial at 2 * i and its expression trial at 2 * i + 1. For a schema
        // seen before, the size is already right and the trials are kept.
        trials.resize(2 * static_cast<size_t>(schema.fields.size()));
        m_lastSchema = &schema;
        m_lastTrials = &trials;
        return trials;
    }

    // the text of a cell, shared with an equal one of the same field read before
    QString cellText(TextInterner::FieldTrial &trial)
    {
        const quint32 n = u32();
        if (n > remaining() / 2)
            truncated();
        const QString s = m_texts.fromUtf16Le(m_p, static_cast<int>(n), trial);
        m_p += 2 * qint64(n);
        return s;
    }

    QByteArray bytes()
    {
        const quint32 n = u32();
        if (n > remaining())
            truncated();
        QByteArray b(reinterpret_cast<const char *>(m_p), static_cast<int>(n));
        m_p += n;
        return b;
    }

    // Checks the header from the outside in: its length, version, flags, body size, and last the
    // checksum. The body is parsed only after all of them have passed.
    void readHeader()
    {
        if (remaining() < BinaryModelFormat::c_nHeaderSize)
            m_a.fail(QStringLiteral("the file ends within its header"));
        // The magic is stepped over without a comparison; detect() is what tests for it.
        m_p += sizeof c_magic;
        const quint32 version = u32();
        if (version == 0 || version > BinaryModelFormat::c_nFormatVersion)
            m_a.fail(QStringLiteral("format version %1 is not one this engine reads (up to %2)")
                         .arg(QString::number(version), QString::number(BinaryModelFormat::c_nFormatVersion)));
        const quint32 flags = u32();
        if (flags != 0)
            m_a.fail(QStringLiteral("the header has unknown flags %1").arg(flags));
        // Needs no bounds check of its own, as the whole header was found to be present above.
        const quint64 bodySize = qFromLittleEndian<quint64>(m_p);
        m_p += 8;
        const quint32 crc = u32();
        // The size must match exactly. The subtraction for surplus bytes is evaluated only when
        // bodySize is the smaller one, so the unsigned result cannot wrap around.
        if (bodySize != quint64(remaining()))
            m_a.fail(bodySize > quint64(remaining())
                         ? QStringLiteral("the file is truncated (%1 of %2 bytes)").arg(QString::number(remaining()), QString::number(bodySize))
                         : QStringLiteral("%1 bytes follow the model").arg(quint64(remaining()) - bodySize));
        if (crc32(m_p, remaining()) != crc)
            m_a.fail(QStringLiteral("the checksum does not match: the file is damaged"));
    }

    // Mirrors writeSchema() and calls itself for nested tables. The depth limit keeps a file from
    // driving the recursion, and with it the stack, without bound.
    void readSchema(TableSchemaData &schema, int depth)
    {
        if (depth > modelfile::c_nMaxNestingDepth)
            m_a.fail(QStringLiteral("nested tables are deeper than %1 levels").arg(modelfile::c_nMaxNestingDepth));
        const quint32 fieldCount = u32();
        // The 14 bytes are the smallest field: three text lengths of 4 bytes, for the name, master
        // table and null expression, and one byte each for type and kind.
        m_a.checkCount(fieldCount, remaining(), 14, "fields");
        schema.fields.reserve(static_cast<int>(fieldCount));
        for (quint32 i = 0; i < fieldCount; ++i) {
            const QString name = str();
            const quint8 type = u8();
            const quint8 kind = u8();
            // Checked before the cast below, so that only known values become a KDSDataType.
            if (!modelfile::isKnownDataType(type))
                m_a.fail(QStringLiteral("field \"") % name % QStringLiteral("\" has the unknown type ") % QString::number(type));
            FieldSchemaData &field = m_a.addField(schema, name, static_cast<KDSDataType>(type), kind);
            field.masterTable = str();
            field.nullExpr = str();
            if (field.kind == fkTable) {
                m_a.enter("field", name);
                // Relies on addField() having created the nested schema for a field of this kind.
                readSchema(*field.nested, depth + 1);
                m_a.leave();
            }
        }
        m_a.setPrimaryKey(schema, str());
        const quint32 macroCount = u32();
        // Six text lengths of 4 bytes each make the 24 bytes of the smallest macro.
        m_a.checkCount(macroCount, remaining(), 24, "macros");
        schema.macros.reserve(static_cast<int>(macroCount));
        for (quint32 i = 0; i < macroCount; ++i) {
            auto macro = QSharedPointer<MacroDefData>::create();
            macro->code = str();
            macro->aliasCode = str();
            macro->description = str();
            macro->valueExpr = str();
            macro->extData = str();
            macro->remark = str();
            schema.macros.append(macro);
        }
        const quint32 indexCount = u32();
        m_a.checkCount(indexCount, remaining(), 4, "index fields");
        for (quint32 i = 0; i < indexCount; ++i)
            schema.indexFields.append(str());
    }

    // Mirrors writeRows(), except that the caller has read the count, which lets a nested table
    // with no rows be skipped without creating it.
    void readRows(TableData &table, quint32 count)
    {
        const TableSchemaData &schema = *table.schema;
        const int fieldCount = schema.fields.size();
        // every row holds its id and a byte per field at least
        m_a.checkCount(count, remaining(), 4 + qMax(0, fieldCount - 1), "rows");
        // Reserving comes after the count check, so the memory asked for stays in proportion to
        // the file's size.
        table.rows.reserve(static_cast<int>(count));
        table.byId.reserve(static_cast<int>(count));
        // two trials a field: its data texts and its expression texts
        std::vector<TextInterner::FieldTrial> &trials = trialsOf(schema);
        for (quint32 r = 0; r < count; ++r) {
            m_a.setRow(static_cast<int>(r));
            const qint32 id = i32();
            if (id < 1)
                m_a.fail(QStringLiteral("the id %1 is not positive").arg(id));
            const RecordPtr record = m_a.appendRecord(table, id, fieldCount);
            for (int i = 0; i < fieldCount; ++i) {
                if (i == schema.primaryKeyIndex)
                    continue;
                const FieldSchemaData &field = *schema.fields.at(i);
                if (field.kind == fkTable) {
                    const quint32 nestedCount = u32();
                    // With a count of 0 the cell stays as appendRecord() left it.
                    if (nestedCount > 0) {
                        m_a.enter("field", field.name);
                        readRows(m_a.nestedTable(*record, i), nestedCount);
                        m_a.leave();
                    }
                    continue;
                }
                const quint8 flags = u8();
                // An unknown bit could mean content of unknown length, after which the next cell
                // could not be found, so reading stops here.
                if (flags & ~(c_nHasData | c_nHasExpr))
                    m_a.fail(QStringLiteral("field \"") % field.name % QStringLiteral("\" has unknown content flags"));
                FieldCell cell = record->cells[static_cast<size_t>(i)];
                if (flags == c_nHasData) {
                    readData(field, trials[2 * size_t(i)], cell);
                } else if (flags) {
                    // Data and expression are read in separate statements because both move the
                    // cursor and the data stands first in the file. As arguments of one call,
                    // their order would not be fixed.
                    QVariant data = flags & c_nHasData ? readData(field, trials[2 * size_t(i)]) : QVariant();
                    QString expr = cellText(trials[2 * size_t(i) + 1]);
                    cell.setContent(std::move(data), std::move(expr));
                }
            }
        }
    }

    // data alone, the common case: straight into the cell
    void readData(const FieldSchemaData &field, TextInterner::FieldTrial &trial, FieldCell cell)
    {
        switch (field.dataType) {
        case dtInteger:
            return cell.assignInt(i32());
        case dtFloat:
            return cell.assignDouble(f64());
        case dtString:
        case dtUnknown:
            return cell.assignString(cellText(trial));
        default:
            return cell.setContent(readData(field, trial), QString());
        }
    }

    // Reads data into a variant, for cells that also hold an expression and for the types without
    // a direct assignment. Each case must consume exactly what writeData() produced for that type.
    QVariant readData(const FieldSchemaData &field, TextInterner::FieldTrial &trial)
    {
        switch (field.dataType) {
        case dtInteger:
            return QVariant(i32());
        case dtFloat:
            return QVariant(f64());
        case dtBoolean: {
            // Only 0 and 1 are ever written, so any other byte is an error and is not taken for
            // true.
            const quint8 v = u8();
            if (v > 1)
                m_a.fail(QStringLiteral("field \"") % field.name % QStringLiteral("\" holds no boolean"));
            return QVariant(v == 1);
        }
        case dtDateTime:
            return QVariant(readDateTime(field));
        case dtBytes:
            return QVariant(bytes());
        case dtTable:
            m_a.fail(QStringLiteral("the table-typed field \"") % field.name % QStringLiteral("\" holds data"));
        case dtString:
        case dtUnknown:
            break;
        }
        return QVariant(cellText(trial));
    }

    // The value stays invalid unless the instant, the clock and any offset are all acceptable, so
    // a single check at the end covers each failure. An offset of 7200 (two hours) passes, while
    // 90000 exceeds the 86400 allowed and fails.
    QDateTime readDateTime(const FieldSchemaData &field)
    {
        const qint64 msecs = i64();
        const quint8 clock = u8();
        QDateTime value;
        if (msecs <= c_nMaxEpochMSecs && msecs >= -c_nMaxEpochMSecs) {
            if (clock == c_nLocalTime) {
                value = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
            } else if (clock == c_nUtc) {
                value = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
            } else if (clock == c_nOffsetFromUtc) {
                const qint32 offset = i32();
                if (offset <= c_nMaxUtcOffset && offset >= -c_nMaxUtcOffset)
                    value = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
            }
        }
        if (!value.isValid())
            m_a.fail(QStringLiteral("field \"") % field.name % QStringLiteral("\" holds no valid date-time"));
        return value;
    }

    const uchar *m_begin;
    const uchar *m_p;
    const uchar *m_end;
    ModelAssembler &m_a;
    // Lives as long as the reader, so equal texts can be shared across all tables of the model.
    TextInterner m_texts;
    std::unordered_map<const TableSchemaData *, std::vector<TextInterner::FieldTrial>> m_trials;
    const TableSchemaData *m_lastSchema = nullptr;
    std::vector<TextInterner::FieldTrial> *m_lastTrials = nullptr;
};

} // namespace

bool BinaryModelFormat::detect(const QByteArray &bytes)
{
    // The size is compared first, so input shorter than the magic gives false and is not read past
    // its end.
    return bytes.size() >= int(sizeof c_magic) && std::memcmp(bytes.constData(), c_magic, sizeof c_magic) == 0;
}

QByteArray BinaryModelFormat::write(const ModelData &model)
{
    // Runs before any byte is produced. Some limits show only during writing, such as the file
    // size and the date-time range, so BinaryWriter can still throw.
    modelfile::checkWritable(model);
    return BinaryWriter().write(model);
}

QSharedPointer<ModelData> BinaryModelFormat::read(const QByteArray &bytes, const QString &source)
{
    ModelAssembler assembler(source, bytes.size());
    // The reader exists only for this expression, while bytes and assembler outlive it, as its
    // pointers and reference require.
    return BinaryReader(bytes, assembler).read();
}

} // namespace kdsp
