/*
 * Turns a model into indented JSON text and back. Writing walks databases, tables, schema and rows
 * in model order and appends to one byte buffer, while reading parses the text into a
 * QJsonDocument and hands what it finds to a ModelAssembler, which builds the model. Both
 * directions share the key constants, the clock names and the text forms of special floats, so a
 * change on one side needs the same change on the other. A table's schema has to be complete
 * before its rows are read, because rows name their fields and the schema resolves those names.
 * Bad input or an unwritable model ends in an exception rather than a partial result.
 */
#include "KDSJsonModelFormat_p.h"

#include "KDSEngine.h"
#include "KDSException.h"
#include "KDSModelAssembler_p.h"
#include "KDSModelFileRules_p.h"
#include "KDSTextInterner_p.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_map>
#include <vector>

namespace kdsp {

namespace {

// The reader compares this text exactly, so a changed spelling would make existing texts
// unreadable.
const QLatin1String c_formatName("KDS-JSON");
// The member that carries the id of a row whose schema has no primary key.
const QLatin1String c_idMember("#id");

// Keys, spelled once.
const QLatin1String k_format("format"), k_formatVersion("formatVersion"), k_engine("engine"), k_version("version"),
    k_nextRecordID("nextRecordID"), k_databases("databases"), k_name("name"), k_tables("tables"),
    k_nameSpace("nameSpace"), k_kind("kind"), k_schema("schema"), k_rows("rows"), k_primaryKey("primaryKey"),
    k_fields("fields"), k_indexes("indexes"), k_customMacros("customMacros"), k_type("type"), k_master("master"),
    k_nullExpr("nullExpr"), k_table("table"), k_code("code"), k_alias("alias"), k_description("description"),
    k_valueExpr("valueExpr"), k_extData("extData"), k_remark("remark"), k_data("data"), k_expr("expr"),
    k_b64("b64"), k_epochMSecs("epochMSecs"), k_clock("clock"), k_offset("offset");

// The position matters: the writer picks index 0 for local time, 1 for UTC and 2 for a fixed
// offset, and the reader compares against the same indexes.
const QLatin1String c_clockNames[] = {QLatin1String("local"), QLatin1String("utc"), QLatin1String("offset")};
// Applies to both signs. The limit is below 2^53 (about 9.007e15), so a millisecond count inside
// it passes through a JSON double without rounding.
constexpr qint64 c_nMaxEpochMSecs = 8640000000000000LL;
// In seconds, for both signs. The reader tests it before it casts the offset to int.
constexpr int c_nMaxUtcOffset = 24 * 3600;

// Floats that JSON numbers cannot carry exactly are written as these texts.
const QLatin1String c_nan("NaN"), c_inf("Infinity"), c_negInf("-Infinity"), c_negZero("-0");

// ---- writing ------------------------------------------------------------------------------------

// Written by hand rather than through QJsonDocument, which sorts the members of every object: here
// the members keep the model's order, a field and a row take one line each, so that a change to a
// fixture shows as a change of the lines it touches.
class JsonWriter
{
public:
    // Appends to m_out and returns it without clearing it first, so one writer serves one model; a
    // second call would put its text after the first.
    QByteArray write(const ModelData &model)
    {
        m_out.reserve(1 << 16);
        m_out += "{\n";
        member(1, k_format);
        text(c_formatName);
        m_out += ",\n";
        member(1, k_formatVersion);
        m_out += QByteArray::number(JsonModelFormat::c_nFormatVersion);
        m_out += ",\n";
        member(1, k_engine);
        text(kds::engineVersion());
        m_out += ",\n";
        member(1, k_version);
        text(model.version);
        m_out += ",\n";
        member(1, k_nextRecordID);
        m_out += QByteArray::number(model.nextId);
        m_out += ",\n";
        member(1, k_databases);
        m_out += '[';
        for (int d = 0; d < model.databases.size(); ++d) {
            const DatabaseData &database = *model.databases.at(d);
            // The separator goes in front of an element, not behind it, so the last one leaves no
            // trailing comma, which JSON forbids. The lists below work the same way.
            m_out += d == 0 ? "\n" : ",\n";
            indent(2);
            m_out += "{\n";
            member(3, k_name);
            text(database.name);
            m_out += ",\n";
            member(3, k_tables);
            m_out += '[';
            for (int t = 0; t < database.tables.size(); ++t) {
                const TableData &table = *database.tables.at(t);
                // Set before the schema and the rows are written, so that refuse() can name the
                // table. Nested tables do not change it: a problem inside one is reported under
                // the outer table.
                m_where = table.fullName();
                m_out += t == 0 ? "\n" : ",\n";
                indent(4);
                m_out += "{\n";
                indent(5);
                m_out += "\"nameSpace\": ";
                text(table.nameSpace);
                m_out += ", \"name\": ";
                text(table.name);
                m_out += ", \"kind\": ";
                m_out += QByteArray::number(table.kind);
                m_out += ",\n";
                member(5, k_schema);
                schema(*table.schema, 5);
                m_out += ",\n";
                member(5, k_rows);
                m_out += '[';
                for (int r = 0; r < table.rows.size(); ++r) {
                    m_out += r == 0 ? "\n" : ",\n";
                    indent(6);
                    // A row is written without line breaks of its own, including the rows of
                    // nested tables, which keeps one outer row on one line.
                    row(*table.rows.at(r), *table.schema);
                }
                closeList(5, table.rows.isEmpty(), ']');
                m_out += '\n';
                indent(4);
                m_out += '}';
            }
            closeList(3, database.tables.isEmpty(), ']');
            m_out += '\n';
            indent(2);
            m_out += '}';
        }
        closeList(1, model.databases.isEmpty(), ']');
        m_out += "\n}\n";
        return m_out;
    }

private:
    // The message names the table but no file, since the writer knows nothing of where its text
    // will go.
    [[noreturn]] void refuse(const QString &what) const
    {
        throw KDSException(QStringLiteral("table ") % m_where % QStringLiteral(": ") % what);
    }

    void indent(int level) { m_out.append(4 * level, ' '); }

    // The key is copied without escaping. That works because the callers pass the k_ constants,
    // none of which holds a quote, a backslash or a control character; names that come from the
    // model must go through text().
    void member(int level, QLatin1String key)
    {
        indent(level);
        m_out += '"';
        m_out.append(key.data(), key.size());
        m_out += "\": ";
    }

    // An empty list closes right behind its opening bracket and gives "[]"; a filled one gets its
    // bracket on a new line at the given level.
    void closeList(int level, bool empty, char bracket)
    {
        if (!empty) {
            m_out += '\n';
            indent(level);
        }
        m_out += bracket;
    }

    void text(QLatin1String value) { text(QString(value)); }

    // Writes a quoted JSON string in UTF-8. Quotes, backslashes and characters below 0x20 are
    // escaped, the rest is copied byte by byte. A null and an empty QString both come out as "".
    void text(const QString &value)
    {
        static const char hex[] = "0123456789abcdef";
        m_out += '"';
        const QByteArray utf8 = value.toUtf8();
        for (const char c : utf8) {
            // Where char is signed, the bytes of a multi-byte UTF-8 sequence are negative (0xC3 is
            // -61) and would be taken for control characters by the 0x20 test below.
            const auto u = static_cast<uchar>(c);
            if (c == '"' || c == '\\') {
                m_out += '\\';
                m_out += c;
            } else if (u >= 0x20) {
                m_out += c;
            } else if (c == '\n') {
                m_out += "\\n";
            } else if (c == '\t') {
                m_out += "\\t";
            } else if (c == '\r') {
                m_out += "\\r";
            } else {
                m_out += "\\u00";
                m_out += hex[u >> 4];
                m_out += hex[u & 15];
            }
        }
        m_out += '"';
    }

    // Calls itself for nested tables. The level is that of the line the opening brace stands on,
    // and the members go one level deeper.
    void schema(const TableSchemaData &s, int level)
    {
        // Without a primary key a row carries its id under "#id". A field of that name would put
        // the same key into the row twice, and the reader would take it for the field, so the
        // schema is refused.
        if (s.primaryKey.isEmpty() && s.indexOf(c_idMember) >= 0)
            refuse(QStringLiteral("a field named \"#id\" needs a primary key to be written as JSON"));
        m_out += "{\n";
        if (!s.primaryKey.isEmpty()) {
            member(level + 1, k_primaryKey);
            text(s.primaryKey);
            m_out += ",\n";
        }
        member(level + 1, k_fields);
        m_out += '[';
        for (int i = 0; i < s.fields.size(); ++i) {
            const FieldSchemaData &field = *s.fields.at(i);
            m_out += i == 0 ? "\n" : ",\n";
            indent(level + 2);
            m_out += "{ \"name\": ";
            text(field.name);
            m_out += ", \"type\": ";
            text(modelfile::dataTypeName(field.dataType));
            m_out += ", \"kind\": ";
            m_out += QByteArray::number(int(field.kind));
            // Empty texts are left out to keep the line short; the reader turns a missing member
            // into an empty text, so nothing is lost.
            if (!field.masterTable.isEmpty()) {
                m_out += ", \"master\": ";
                text(field.masterTable);
            }
            if (!field.nullExpr.isEmpty()) {
                m_out += ", \"nullExpr\": ";
                text(field.nullExpr);
            }
            if (field.kind == fkTable) {
                m_out += ",\n";
                member(level + 3, k_table);
                // A table field without a nested schema still gets an object with an empty
                // "fields" list, because the reader insists on that member in each schema object.
                schema(field.nested ? *field.nested : TableSchemaData(), level + 3);
                m_out += '\n';
                indent(level + 2);
                m_out += '}';
            } else {
                m_out += " }";
            }
        }
        closeList(level + 1, s.fields.isEmpty(), ']');
        if (!s.indexFields.isEmpty()) {
            m_out += ",\n";
            member(level + 1, k_indexes);
            m_out += "[ ";
            for (int i = 0; i < s.indexFields.size(); ++i) {
                if (i > 0)
                    m_out += ", ";
                text(s.indexFields.at(i));
            }
            m_out += " ]";
        }
        if (!s.macros.isEmpty()) {
            m_out += ",\n";
            member(level + 1, k_customMacros);
            m_out += '[';
            for (int i = 0; i < s.macros.size(); ++i) {
                const MacroDefData &macro = *s.macros.at(i);
                m_out += i == 0 ? "\n" : ",\n";
                indent(level + 2);
                m_out += "{ \"code\": ";
                text(macro.code);
                m_out += ", \"alias\": ";
                text(macro.aliasCode);
                m_out += ", \"description\": ";
                text(macro.description);
                m_out += ", \"valueExpr\": ";
                text(macro.valueExpr);
                m_out += ", \"extData\": ";
                text(macro.extData);
                m_out += ", \"remark\": ";
                text(macro.remark);
                m_out += " }";
            }
            // The list cannot be empty here, since the branch is entered only when there are
            // macros.
            closeList(level + 1, false, ']');
        }
        m_out += '\n';
        indent(level);
        m_out += '}';
    }

    // Writes the id first, then the cells that hold something, in schema order. Cells with neither
    // data nor expression are left out, and the reader treats a missing field as an empty cell.
    void row(const RecordData &record, const TableSchemaData &s)
    {
        m_out += "{ ";
        // With a primary key field named "ID" and record id 7 the row starts with "ID": 7; without
        // a primary key it starts with "#id": 7.
        text(s.primaryKeyIndex >= 0 ? s.fields.at(s.primaryKeyIndex)->name : QString(c_idMember));
        m_out += ": ";
        m_out += QByteArray::number(record.id);
        for (int i = 0; i < s.fields.size(); ++i) {
            // The primary key's value has already been written from record.id, and a second member
            // of that name would clash with it.
            if (i == s.primaryKeyIndex)
                continue;
            const FieldSchemaData &field = *s.fields.at(i);
            const ConstFieldCell cell = record.cellAt(i);
            // A record may have fewer cells than its schema has fields; a cell that was not made
            // is skipped like an empty one.
            if (!cell)
                continue;
            if (field.kind == fkTable) {
                const TableData *rows = cell.nested().data();
                // A missing nested table and one without rows are both left out, so they look the
                // same in the text.
                if (!rows || rows->rows.isEmpty())
                    continue;
                const TableSchemaData &nested = field.nested ? *field.nested : *rows->schema;
                m_out += ", ";
                text(field.name);
                m_out += ": [ ";
                for (int r = 0; r < rows->rows.size(); ++r) {
                    if (r > 0)
                        m_out += ", ";
                    row(*rows->rows.at(r), nested);
                }
                m_out += " ]";
                continue;
            }
            // A field of type dtTable gets no data written, which matches the reader: it refuses
            // data for such a field.
            const bool hasData = !cell.dataIsNull() && field.dataType != dtTable;
            const bool hasExpr = !cell.exprIsEmpty();
            if (!hasData && !hasExpr)
                continue;
            m_out += ", ";
            text(field.name);
            m_out += ": ";
            // There are three shapes. An expression field without data is a bare text, a data
            // field without expression is a bare value, and the rest is an object. An integer
            // field with data 5 and expression "A+1" gives { "data": 5, "expr": "A+1" }. An
            // expression field that holds data needs the object even without an expression,
            // because a bare value would be read as the expression.
            if (field.kind == fkExpression && !hasData) {
                text(cell.expr());
            } else if (!hasExpr && field.kind != fkExpression) {
                data(field, cell.data());
            } else {
                m_out += "{ ";
                if (hasData) {
                    m_out += "\"data\": ";
                    data(field, cell.data());
                }
                if (hasExpr) {
                    m_out += hasData ? ", \"expr\": " : "\"expr\": ";
                    text(cell.expr());
                }
                m_out += " }";
            }
        }
        m_out += " }";
    }

    // Called for non-null data only. The field's type, not the type inside the QVariant, decides
    // the JSON form, as it does again on reading.
    void data(const FieldSchemaData &field, const QVariant &value)
    {
        switch (field.dataType) {
        case dtInteger:
            m_out += QByteArray::number(value.toInt());
            return;
        // JSON has no NaN or infinity, and negative zero equals zero in a plain comparison, so
        // signbit has to tell it apart. Other values use the shortest text that reads back as the
        // same double, so 0.1 stays 0.1.
        case dtFloat: {
            const double d = value.toDouble();
            if (std::isnan(d))
                text(c_nan);
            else if (std::isinf(d))
                text(d > 0 ? c_inf : c_negInf);
            else if (d == 0 && std::signbit(d))
                text(c_negZero);
            else
                m_out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
            return;
        }
        case dtBoolean:
            m_out += value.toBool() ? "true" : "false";
            return;
        case dtDateTime:
            dateTime(field, value.toDateTime());
            return;
        case dtBytes:
            // The base64 alphabet has no character that JSON must escape, so the text is appended
            // directly.
            m_out += "{ \"b64\": \"";
            m_out += value.toByteArray().toBase64();
            m_out += "\" }";
            return;
        case dtString:
        case dtUnknown:
        case dtTable:
            break;
        }
        text(value.toString());
    }

    // Prefers a readable ISO text and checks it by reading it back. When instant or clock differ
    // afterwards, the value is written as an object with the instant in milliseconds.
    void dateTime(const FieldSchemaData &field, const QDateTime &value)
    {
        // Validity and range are tested together, because the millisecond form below must stay
        // within what the reader accepts.
        const qint64 msecs = value.toMSecsSinceEpoch();
        if (!value.isValid() || msecs > c_nMaxEpochMSecs || msecs < -c_nMaxEpochMSecs)
            refuse(QStringLiteral("the date-time of field \"") % field.name
                   % QStringLiteral("\" is out of the range a model file holds"));
        const QString iso = value.toString(Qt::ISODateWithMs);
        const QDateTime back = QDateTime::fromString(iso, Qt::ISODateWithMs);
        // A value with a time zone is compared as a fixed offset, since the ISO text carries the
        // offset and not the zone. The zone's name is therefore not kept, while the instant and
        // the offset are.
        const Qt::TimeSpec clock = value.timeSpec() == Qt::TimeZone ? Qt::OffsetFromUTC : value.timeSpec();
        if (back.isValid() && back == value && back.timeSpec() == clock) {
            text(iso);
            return;
        }
        // a text that does not read back as the same instant (a year past 9999, a local time that a
        // clock change makes ambiguous) is written as the instant itself
        m_out += "{ \"epochMSecs\": ";
        m_out += QByteArray::number(msecs);
        m_out += ", \"clock\": ";
        text(c_clockNames[clock == Qt::LocalTime ? 0 : clock == Qt::UTC ? 1 : 2]);
        // Local time and UTC need no offset. For a value two hours ahead of UTC the object ends
        // with "clock": "offset", "offset": 7200.
        if (clock == Qt::OffsetFromUTC) {
            m_out += ", \"offset\": ";
            m_out += QByteArray::number(value.offsetFromUtc());
        }
        m_out += " }";
    }

    // Collects the whole text; the methods append to it in order and none goes back to change what
    // is there.
    QByteArray m_out;
    QString m_where;
};

// ---- reading ------------------------------------------------------------------------------------

class JsonReader
{
public:
    // Keeps a reference, so the assembler has to outlive the reader.
    explicit JsonReader(ModelAssembler &assembler) : m_a(assembler) {}

    // Checks the envelope first (syntax, format name, version) and touches the model only after
    // that. The assembler's fail() does not return, so the code after a failed check can rely on
    // the condition.
    QSharedPointer<ModelData> read(const QByteArray &bytes)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            m_a.fail(QStringLiteral("invalid JSON at byte %1: %2").arg(QString::number(error.offset), error.errorString()));
        if (!document.isObject())
            m_a.fail(QStringLiteral("the JSON text holds no object"));
        const QJsonObject root = document.object();
        // Unknown members are an error here and in the objects below that go through checkKeys(),
        // so a misspelled key is reported instead of silently dropped.
        checkKeys(root, {k_format, k_formatVersion, k_engine, k_version, k_nextRecordID, k_databases}, "the model");
        if (root.value(k_format).toString() != c_formatName)
            m_a.fail(QStringLiteral("the member \"format\" is not \"KDS-JSON\""));
        // A missing version becomes -1 and fails the range test below, so the member is in effect
        // required.
        const qint64 formatVersion = integer(root, k_formatVersion, -1);
        if (formatVersion < 1 || formatVersion > JsonModelFormat::c_nFormatVersion)
            m_a.fail(QStringLiteral("format version %1 is not one this engine reads (up to %2)")
                         .arg(QString::number(formatVersion), QString::number(JsonModelFormat::c_nFormatVersion)));
        m_a.model()->version = string(root, k_version);
        const qint64 nextRecordID = integer(root, k_nextRecordID, 1);
        // rows without an id get theirs from the file's counter, as they would have on insertion
        if (nextRecordID >= 1 && nextRecordID <= c_nKDSMaxRecordID)
            m_a.model()->nextId = static_cast<int>(nextRecordID);
        const QJsonArray databases = array(root, k_databases);
        for (const QJsonValue &d : databases) {
            const QJsonObject db = object(d, "a database");
            checkKeys(db, {k_name, k_tables}, "a database");
            const QString name = string(db, k_name);
            // Each enter() has its leave() on the normal path. The two must stay paired when an
            // early return is added in between.
            m_a.enter("database", name);
            DatabaseData &database = m_a.addDatabase(name);
            for (const QJsonValue &t : array(db, k_tables))
                readTable(database, object(t, "a table"));
            m_a.leave();
        }
        return m_a.finish(nextRecordID);
    }

private:
    // Goes in a fixed order: schema, table, rows. readRows() looks up field names through the
    // table's schema, so the schema must be filled by then.
    void readTable(DatabaseData &database, const QJsonObject &t)
    {
        checkKeys(t, {k_nameSpace, k_name, k_kind, k_schema, k_rows}, "a table");
        const QString nameSpace = string(t, k_nameSpace);
        const QString name = string(t, k_name);
        // The label has the form "space:name", or just the name when there is no name space.
        m_a.enter("table", nameSpace.isEmpty() ? name : nameSpace % QLatin1Char(':') % name);
        const qint64 kind = integer(t, k_kind, 0);
        if (kind < std::numeric_limits<int>::min() || kind > std::numeric_limits<int>::max())
            m_a.fail(QStringLiteral("the table kind is out of range"));
        auto schema = SchemaPtr(new TableSchemaData);
        // Tested apart from object(), which would only say that the schema is not an object when
        // the member is absent.
        if (!t.contains(k_schema))
            m_a.fail(QStringLiteral("the member \"schema\" is missing"));
        readSchema(*schema, object(t.value(k_schema), "the schema"), 1);
        TableData &table = m_a.addTable(database, nameSpace, name, static_cast<int>(kind), schema);
        // A table without "rows" passes an undefined value here, which readRows() takes as no
        // rows.
        readRows(table, t.value(k_rows));
        m_a.leave();
    }

    // Calls itself for nested tables, with depth 1 for the outermost schema. "fields" is required
    // at each level; the primary key, indexes and macros may be missing.
    void readSchema(TableSchemaData &schema, const QJsonObject &s, int depth)
    {
        // Tested before anything else is read, which bounds the recursion for deeply nested input.
        if (depth > modelfile::c_nMaxNestingDepth)
            m_a.fail(QStringLiteral("nested tables are deeper than %1 levels").arg(modelfile::c_nMaxNestingDepth));
        checkKeys(s, {k_primaryKey, k_fields, k_indexes, k_customMacros}, "a schema");
        for (const QJsonValue &v : array(s, k_fields)) {
            const QJsonObject f = object(v, "a field");
            checkKeys(f, {k_name, k_type, k_kind, k_master, k_nullExpr, k_table}, "a field");
            const QString name = string(f, k_name);
            const qint64 kind = integer(f, k_kind, fkData);
            // A table field may leave out its type and then keeps dtTable. Other fields must name
            // a known type, and a table field that does give one must give a known name too.
            KDSDataType type = dtTable;
            if (kind != fkTable || f.contains(k_type)) {
                if (!f.value(k_type).isString() || !modelfile::dataTypeFromName(f.value(k_type).toString(), &type))
                    m_a.fail(QStringLiteral("field \"") % name % QStringLiteral("\" has no known type"));
            }
            // Kinds outside -1 to 255 are folded to -1 before the cast. Otherwise 4294967297 would
            // become 1 in a 32-bit int and pass for a different kind.
            FieldSchemaData &field = m_a.addField(schema, name, type, kind < -1 || kind > 255 ? -1 : int(kind));
            field.masterTable = string(f, k_master);
            field.nullExpr = string(f, k_nullExpr);
            if (field.kind == fkTable) {
                m_a.enter("field", name);
                if (f.contains(k_table))
                    readSchema(*field.nested, object(f.value(k_table), "a nested schema"), depth + 1);
                m_a.leave();
            } else if (f.contains(k_table)) {
                m_a.fail(QStringLiteral("field \"") % name % QStringLiteral("\" is no nested table but has a schema"));
            }
        }
        // Comes after the loop, so that the field it names is already in the schema.
        m_a.setPrimaryKey(schema, string(s, k_primaryKey));
        if (s.contains(k_customMacros)) {
            for (const QJsonValue &v : array(s, k_customMacros)) {
                const QJsonObject m = object(v, "a custom macro");
                checkKeys(m, {k_code, k_alias, k_description, k_valueExpr, k_extData, k_remark}, "a custom macro");
                auto macro = QSharedPointer<MacroDefData>::create();
                macro->code = string(m, k_code);
                macro->aliasCode = string(m, k_alias);
                macro->description = string(m, k_description);
                macro->valueExpr = string(m, k_valueExpr);
                macro->extData = string(m, k_extData);
                macro->remark = string(m, k_remark);
                schema.macros.append(macro);
            }
        }
        // array() fails on a missing member, so optional lists are tested with contains() first.
        if (s.contains(k_indexes)) {
            for (const QJsonValue &v : array(s, k_indexes)) {
                if (!v.isString())
                    m_a.fail(QStringLiteral("an index field is not a text"));
                schema.indexFields.append(v.toString());
            }
        }
    }

    // Serves both a table's own rows and the rows of a nested table, which arrive through
    // readCell(). Missing or null means no rows; anything else must be an array.
    void readRows(TableData &table, const QJsonValue &value)
    {
        if (value.isUndefined() || value.isNull())
            return;
        if (!value.isArray())
            m_a.fail(QStringLiteral("the rows are not an array"));
        const QJsonArray rows = value.toArray();
        const TableSchemaData &schema = *table.schema;
        const int fieldCount = schema.fields.size();
        table.rows.reserve(table.rows.size() + rows.size());
        table.byId.reserve(rows.size());
        std::vector<int> indexes;
        std::vector<QJsonValue> values;
        // Row numbers are stored plus one, because 0 means that no row has named the field yet.
        // Row 0 stores 1 and row 1 compares with 2, so the array needs no clearing between rows.
        std::vector<quint32> seen(static_cast<size_t>(fieldCount), 0);
        // two trials a field: its data texts and its expression texts
        std::vector<TextInterner::FieldTrial> &trials = m_trials[&schema];
        // The entry belongs to the schema, so nested tables that share a schema go on using the
        // same trials, and the resize then changes nothing. The reference stays valid while nested
        // calls add entries, since an unordered_map does not move its elements. Field 3 has its
        // data trial at index 6 and its expression trial at 7.
        trials.resize(2 * static_cast<size_t>(fieldCount));
        for (int r = 0; r < rows.size(); ++r) {
            m_a.setRow(r);
            const QJsonValue rowValue = rows.at(r);
            if (!rowValue.isObject())
                m_a.fail(QStringLiteral("the row is not an object"));
            const QJsonObject row = rowValue.toObject();
            // Stays -1 when the row gives no id or a null one.
            int id = -1;
            int cellCount = 0;
            indexes.clear();
            values.clear();
            // The first pass only sorts out the members; cells are filled later. The id and the
            // number of cells must both be known before the record can be made, and the id can
            // stand anywhere among the keys.
            for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
                const QString key = it.key();
                const int index = schema.indexOf(key);
                // "#id" counts as the id only when the schema has neither a primary key nor a
                // field of that name.
                if (index < 0 && schema.primaryKeyIndex < 0 && key == c_idMember) {
                    id = rowId(it.value());
                    continue;
                }
                if (index < 0)
                    m_a.fail(QStringLiteral("the row names the unknown field \"") % key % QLatin1Char('"'));
                // seen[] holds the number of the last row that named the field
                if (seen[static_cast<size_t>(index)] == static_cast<quint32>(r) + 1)
                    m_a.fail(QStringLiteral("the row names field \"") % key % QStringLiteral("\" twice"));
                seen[static_cast<size_t>(index)] = static_cast<quint32>(r) + 1;
                if (index == schema.primaryKeyIndex) {
                    id = rowId(it.value());
                    continue;
                }
                indexes.push_back(index);
                values.push_back(it.value());
                // One more than the highest index named: a row that names fields 1 and 3 gets 4
                // cells, with 0 and 2 left empty.
                cellCount = qMax(cellCount, index + 1);
            }
            // cells after the last named field stay unmade; the engine makes them when written
            m_a.chargeCells(cellCount + 1);
            // The cells are charged before the record is made, so a refusal comes ahead of the
            // allocation. The extra one in the charge counts the row itself, even if it names no
            // field.
            const RecordPtr record = m_a.appendRecord(table, id, cellCount);
            for (size_t i = 0; i < indexes.size(); ++i)
                readCell(*record, indexes[i], values[i], trials.data() + 2 * indexes[i]);
        }
    }

    // Null is the same as no id and gives -1. Given ids must lie between 1 and c_nKDSMaxRecordID;
    // 0 and negative numbers are refused.
    int rowId(const QJsonValue &value)
    {
        if (value.isNull())
            return -1;
        const qint64 id = integerValue(value, QStringLiteral("the id"));
        if (id < 1 || id > c_nKDSMaxRecordID)
            m_a.fail(QStringLiteral("the id %1 is out of range").arg(id));
        return static_cast<int>(id);
    }

    // Undoes the shapes that row() writes. Null leaves the cell as it is. The trials pointer leads
    // to the field's pair: [0] for data, [1] for expressions.
    void readCell(RecordData &record, int index, const QJsonValue &value, TextInterner::FieldTrial *trials)
    {
        const FieldSchemaData &field = *record.schema()->fields.at(index);
        if (value.isNull())
            return;
        if (field.kind == fkTable) {
            m_a.enter("field", field.name);
            readRows(m_a.nestedTable(record, index), value);
            m_a.leave();
            return;
        }
        // The index is within bounds because the caller sized the record to cover the highest
        // field the row names.
        FieldCell cell = record.cells[static_cast<size_t>(index)];
        if (value.isObject() && isCellObject(field, value.toObject())) {
            const QJsonObject both = value.toObject();
            // Either part may be missing: absent data gives a null QVariant and an absent
            // expression an empty text.
            QVariant stored = data(field, both.value(k_data));
            const QJsonValue expr = both.value(k_expr);
            if (!expr.isUndefined() && !expr.isNull() && !expr.isString())
                m_a.fail(QStringLiteral("the expression of field \"") % field.name % QStringLiteral("\" is not a text"));
            cell.setContent(shared(std::move(stored), trials[0]), m_texts.intern(expr.toString(), trials[1]));
        } else if (field.kind == fkExpression) {
            if (!value.isString())
                m_a.fail(QStringLiteral("the expression of field \"") % field.name % QStringLiteral("\" is not a text"));
            // A bare text in an expression field is the expression, not data, so the data stays
            // null.
            cell.setContent(QVariant(), m_texts.intern(value.toString(), trials[1]));
        } else {
            cell.setContent(shared(data(field, value), trials[0]), QString());
        }
    }

    // Passes texts through the interner and returns other values unchanged. The cast below is
    // valid because the type has just been compared with QString.
    QVariant shared(QVariant value, TextInterner::FieldTrial &trial)
    {
        if (value.userType() != QMetaType::QString)
            return value;
        return QVariant(m_texts.intern(*static_cast<const QString *>(value.constData()), trial));
    }

    // {"data": ..., "expr": ...}, told apart from the object forms of bytes and date-times by its keys
    static bool isCellObject(const FieldSchemaData &field, const QJsonObject &o)
    {
        // In a bytes field {"b64": "AA=="} is the value itself, while {"data": {"b64": "AA=="},
        // "expr": "X"} is a cell with two parts. For types other than bytes and date-time an
        // object can only be the cell form.
        if (field.dataType == dtBytes && o.contains(k_b64))
            return false;
        if (field.dataType == dtDateTime && o.contains(k_epochMSecs))
            return false;
        return true;
    }

    // Converts by the field's type and does not coerce: a number in a text field or a text in an
    // integer field is an error. Missing and null both give a null QVariant.
    QVariant data(const FieldSchemaData &field, const QJsonValue &value)
    {
        if (value.isUndefined() || value.isNull())
            return QVariant();
        switch (field.dataType) {
        case dtInteger: {
            const qint64 n = integerValue(value, QStringLiteral("field \"") % field.name % QLatin1Char('"'));
            // integerValue() lets through whole numbers far beyond int, so 3000000000 gets this
            // far and is refused here.
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                wrongType(field, "an integer");
            return QVariant(static_cast<int>(n));
        }
        case dtFloat:
            if (value.isDouble())
                return QVariant(value.toDouble());
            if (value.isString()) {
                const QString text = value.toString();
                if (text == c_nan)
                    return QVariant(std::numeric_limits<double>::quiet_NaN());
                if (text == c_inf)
                    return QVariant(std::numeric_limits<double>::infinity());
                if (text == c_negInf)
                    return QVariant(-std::numeric_limits<double>::infinity());
                if (text == c_negZero)
                    return QVariant(-0.0);
            }
            // Does not return, so control cannot run on into the boolean case.
            wrongType(field, "a number");
        case dtBoolean:
            if (!value.isBool())
                wrongType(field, "true or false");
            return QVariant(value.toBool());
        case dtDateTime:
            return QVariant(dateTime(field, value));
        case dtBytes: {
            const QJsonObject o = value.toObject();
            if (!value.isObject() || o.size() != 1 || !o.value(k_b64).isString())
                wrongType(field, "{\"b64\": text}");
            // Decoding stops at the first bad character. The default mode would skip it and return
            // different bytes without a word.
            const auto decoded = QByteArray::fromBase64Encoding(o.value(k_b64).toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
                wrongType(field, "valid base64");
            // an empty text is stored data, not null
            return QVariant(decoded.decoded.isNull() ? QByteArray("") : decoded.decoded);
        }
        case dtTable:
            m_a.fail(QStringLiteral("the table-typed field \"") % field.name % QStringLiteral("\" holds data"));
        case dtString:
        case dtUnknown:
            break;
        }
        if (!value.isString())
            wrongType(field, "a text");
        const QString text = value.toString();
        // An empty text becomes a non-null QString, so that it stays apart from a field without
        // data.
        return QVariant(text.isNull() ? QString(QLatin1String("")) : text);
    }

    // Takes the ISO text or the object with the instant. Whatever does not fit leaves the result
    // invalid, and the one test at the end reports it.
    QDateTime dateTime(const FieldSchemaData &field, const QJsonValue &value)
    {
        QDateTime result;
        if (value.isString()) {
            result = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        } else if (value.isObject()) {
            const QJsonObject o = value.toObject();
            checkKeys(o, {k_epochMSecs, k_clock, k_offset}, "a date-time");
            // A missing or non-numeric instant becomes NaN, which fails the comparison below, so
            // it needs no test of its own.
            const double msecs = o.value(k_epochMSecs).toDouble(std::numeric_limits<double>::quiet_NaN());
            const QString clock = o.value(k_clock).toString();
            const double offset = o.value(k_offset).toDouble(0);
            // Range and wholeness are checked before the casts, because converting a double that
            // does not fit the integer type is undefined.
            if (std::fabs(msecs) <= double(c_nMaxEpochMSecs) && std::floor(msecs) == msecs
                && std::fabs(offset) <= c_nMaxUtcOffset && std::floor(offset) == offset) {
                const auto ms = static_cast<qint64>(msecs);
                if (clock == c_clockNames[0])
                    result = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
                else if (clock == c_clockNames[1])
                    result = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
                else if (clock == c_clockNames[2])
                    result = QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, static_cast<int>(offset));
            }
        }
        if (!result.isValid())
            wrongType(field, "a date-time");
        return result;
    }

    // Being [[noreturn]], it lets data() call it in the middle of a case without a return after
    // it.
    [[noreturn]] void wrongType(const FieldSchemaData &field, const char *expected) const
    {
        m_a.fail(QStringLiteral("field \"") % field.name % QStringLiteral("\" does not hold ") % QLatin1String(expected));
    }

    // Compares each member with the short list of allowed keys and fails on the first that is not
    // in it. It does not ask for missing members; the getters below decide about those.
    void checkKeys(const QJsonObject &o, std::initializer_list<QLatin1String> allowed, const char *what) const
    {
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            bool known = false;
            for (const QLatin1String &key : allowed)
                known = known || it.key() == key;
            if (!known)
                m_a.fail(QLatin1String(what) % QStringLiteral(" has the unknown member \"") % it.key() % QLatin1Char('"'));
        }
    }

    // Missing and null both give a null QString; a number, list or other type is an error, not
    // converted.
    QString string(const QJsonObject &o, QLatin1String key) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return QString();
        if (!v.isString())
            m_a.fail(QStringLiteral("the member \"") % key % QStringLiteral("\" is not a text"));
        return v.toString();
    }

    // A value that is not a number becomes NaN and is refused, as is 7.5, whose floor is 7. The
    // limit is 2^53, up to which a double holds each whole number exactly; it also keeps the cast
    // to qint64 in range.
    qint64 integerValue(const QJsonValue &v, const QString &what) const
    {
        const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
        if (!v.isDouble() || std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
            m_a.fail(what % QStringLiteral(" is not an integer"));
        return static_cast<qint64>(d);
    }

    // The fallback stands in for a missing or null member only. A value of the wrong type still
    // fails, so a typing mistake is not hidden by the default.
    qint64 integer(const QJsonObject &o, QLatin1String key, qint64 fallback) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return fallback;
        return integerValue(v, QStringLiteral("the member \"") % key % QLatin1Char('"'));
    }

    // Has no fallback: a missing member is undefined, hence not an array, and fails.
    QJsonArray array(const QJsonObject &o, QLatin1String key) const
    {
        const QJsonValue v = o.value(key);
        if (!v.isArray())
            m_a.fail(QStringLiteral("the member \"") % key % QStringLiteral("\" is not an array"));
        return v.toArray();
    }

    QJsonObject object(const QJsonValue &v, const char *what) const
    {
        if (!v.isObject())
            m_a.fail(QLatin1String(what) % QStringLiteral(" is not an object"));
        return v.toObject();
    }

    ModelAssembler &m_a;
    // One interner for the whole read, so texts can be shared across tables and databases and not
    // just within one.
    TextInterner m_texts;
    // The key is the address of the schema, so an entry means something only while that schema
    // lives.
    std::unordered_map<const TableSchemaData *, std::vector<TextInterner::FieldTrial>> m_trials;
};

} // namespace

// A cheap look at the first bytes that does not parse, so a true result does not promise valid
// JSON. A byte order mark, a newline and then "{" gives true; empty input, blanks alone or a
// leading "[" give false.
bool JsonModelFormat::detect(const QByteArray &bytes)
{
    int i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The bounds test stands first, so input made of blanks ends the loop at the end of the bytes
    // instead of reading past them.
    while (i < bytes.size() && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\r' || bytes.at(i) == '\n'))
        ++i;
    return i < bytes.size() && bytes.at(i) == '{';
}

QByteArray JsonModelFormat::write(const ModelData &model)
{
    // Runs before any text is made. What concerns JSON alone, such as a field named "#id" or a
    // date-time out of range, is refused later by the writer itself.
    modelfile::checkWritable(model);
    return JsonWriter().write(model);
}

QSharedPointer<ModelData> JsonModelFormat::read(const QByteArray &bytes, const QString &source)
{
    // The assembler is a local that lives until the read is done, as the reader's reference to it
    // requires. It is also told the input's size.
    ModelAssembler assembler(source, bytes.size());
    return JsonReader(assembler).read(bytes);
}

} // namespace kdsp
