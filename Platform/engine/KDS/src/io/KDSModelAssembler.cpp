#include "KDSModelAssembler_p.h"

#include "KDSException.h"
#include "KDSModelFileRules_p.h"

namespace kdsp {

namespace {

// A JSON row may leave members out, so few bytes can ask for many cells; this many cells per input
// byte (plus a floor for small files) is far above what real files need and keeps memory bounded.
constexpr qint64 c_nCellsPerInputByte = 16;
constexpr qint64 c_nCellFloor = 1 << 20;

} // namespace

ModelAssembler::ModelAssembler(const QString &source, qint64 inputSize)
    : m_source(source)
    , m_model(QSharedPointer<ModelData>::create())
    , m_cellBudget(c_nCellFloor + c_nCellsPerInputByte * inputSize)
{
    m_frames.reserve(2 * modelfile::c_nMaxNestingDepth + 8);
    m_journal = std::move(m_model->journal);
}

QString ModelAssembler::place() const
{
    // deep nesting would make a long message: the outer three places and the inner two tell enough
    const int count = m_frames.size();
    QString text;
    for (int i = 0; i < count; ++i) {
        if (count > 6 && i == 3) {
            text += QStringLiteral(" ... (%1 more)").arg(count - 5);
            i = count - 3;
            continue;
        }
        const Frame &frame = m_frames.at(i);
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QLatin1String(frame.kind) % QStringLiteral(" \"") % frame.name % QLatin1Char('"');
        if (frame.row >= 0)
            text += QStringLiteral(" row ") % QString::number(frame.row);
    }
    return text;
}

void ModelAssembler::fail(const QString &what) const
{
    const QString where = place();
    throw KDSException(QStringLiteral("Cannot read the model file \"") % m_source % QStringLiteral("\": ")
                       % (where.isEmpty() ? QString() : where % QStringLiteral(": ")) % what);
}

void ModelAssembler::enter(const char *kind, const QString &name)
{
    m_frames.append(Frame{kind, name, -1});
}

DatabaseData &ModelAssembler::addDatabase(const QString &name)
{
    if (name.trimmed().isEmpty())
        fail(QStringLiteral("a database has no name"));
    const QString folded = name.toLower();
    if (m_databaseNames.contains(folded))
        fail(QStringLiteral("the database \"") % name % QStringLiteral("\" is given twice"));
    m_databaseNames.insert(folded);
    auto database = QSharedPointer<DatabaseData>::create();
    database->model = m_model.data();
    database->name = name;
    m_model->databases.append(database);
    return *database;
}

TableData &ModelAssembler::addTable(DatabaseData &database, const QString &nameSpace, const QString &name, int kind,
                                    const SchemaPtr &schema)
{
    // the rules of KDSDatabase::addTable, with a set instead of its linear search
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char(':')) || nameSpace.contains(QLatin1Char(':')))
        fail(QStringLiteral("\"") % name % QStringLiteral("\" is no valid table name"));
    const TablePtr table = TableData::create(schema);
    table->nameSpace = nameSpace;
    table->name = name;
    table->kind = kind;
    const QString key = database.name.toLower() % QLatin1Char('/') % table->fullName().toLower();
    if (m_tableNames.contains(key))
        fail(QStringLiteral("the table \"") % table->fullName() % QStringLiteral("\" is given twice"));
    m_tableNames.insert(key);
    table->setDatabase(&database);
    database.tables.append(table);
    return *table;
}

FieldSchemaData &ModelAssembler::addField(TableSchemaData &schema, const QString &name, KDSDataType type, int kind)
{
    if (!modelfile::isKnownKind(kind))
        fail(QStringLiteral("field \"") % name % QStringLiteral("\" has the unknown kind ") % QString::number(kind));
    if (kind == fkTable && type != dtTable)
        fail(QStringLiteral("the nested table field \"") % name % QStringLiteral("\" has the type ")
             % modelfile::dataTypeName(type));
    try {
        return *schema.addField(name, type, static_cast<KDSFieldKind>(kind));
    } catch (const KDSException &e) {
        fail(e.getMessage());
    }
}

void ModelAssembler::setPrimaryKey(TableSchemaData &schema, const QString &name)
{
    schema.setPrimaryKey(name);
    if (!name.isEmpty() && schema.primaryKeyIndex < 0)
        fail(QStringLiteral("the primary key \"") % name % QStringLiteral("\" names no field"));
}

void ModelAssembler::checkCount(qint64 count, qint64 remaining, qint64 minBytes, const char *what) const
{
    if (count < 0 || count > remaining / minBytes)
        fail(QStringLiteral("%1 %2 do not fit in the %3 bytes left").arg(QString::number(count), QLatin1String(what),
                                                                           QString::number(remaining)));
}

void ModelAssembler::chargeCells(qint64 cells)
{
    m_cellBudget -= cells;
    if (m_cellBudget < 0)
        fail(QStringLiteral("the rows ask for more fields than a file of this size can hold"));
}

RecordPtr ModelAssembler::appendRecord(TableData &table, int id, int cellCount)
{
    auto record = RecordData::create(table.schema, cellCount);
    if (id < 1 && id != -1)
        fail(QStringLiteral("the id %1 is not positive").arg(id));
    record->id = id;
    try {
        table.insertRow(table.rows.size(), record);
    } catch (const KDSException &e) {
        // looked at only here: a lookup per row before the insertion would cost a load its time
        if (id >= 1 && table.byId.value(id) != record.data() && table.byId.contains(id))
            fail(QStringLiteral("the id %1 is given twice").arg(id));
        fail(e.getMessage());
    }
    return record;
}

TableData &ModelAssembler::nestedTable(RecordData &record, int fieldIndex)
{
    return *record.nestedTable(fieldIndex);
}

QSharedPointer<ModelData> ModelAssembler::finish(qint64 nextRecordID)
{
    if (nextRecordID < 1 || nextRecordID > c_nKDSMaxRecordID)
        fail(QStringLiteral("the record id counter %1 is out of range").arg(nextRecordID));
    // the rows have raised the counter above every id in use; the file's counter may be higher still,
    // because ids once given are never given again
    if (nextRecordID > m_model->nextId)
        m_model->nextId = static_cast<int>(nextRecordID);
    try {
        modelfile::checkWritable(*m_model);
    } catch (const KDSException &e) {
        fail(e.getMessage());
    }
    m_model->journal = std::move(m_journal);
    return m_model;
}

} // namespace kdsp
