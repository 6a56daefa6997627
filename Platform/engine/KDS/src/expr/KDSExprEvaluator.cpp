/*
 * Walks a compiled expression tree over one record and gives an ExprValue. The entry point hands
 * the root to eval, which recurses through the children, turns to resolvePath for fields behind
 * links and to aggregate for values gathered from a table's rows. Both look tables up through
 * findTable, which keeps its answers in m_tables until forgetTables. An aggregate gets its
 * condition from ExprCache and feeds it back into eval with each row as the record, so conditions
 * may nest. The expression's mode decides in missing whether an unresolved name throws or reads as
 * null.
 */
#include "KDSExprEvaluator_p.h"

#include "KDSExprCache_p.h"
#include "KDSExprLexer_p.h"
#include "core/KDSFieldAccess_p.h"

namespace kdsp {

namespace {

// A name not found at run time: an error in a condition, null in a field value.
ExprValue missing(const CompiledExpr &expr, const ExprNode &node, const QString &what)
{
    if (expr.mode == ExprMode::Condition)
        throwExpressionError(expr.text, node.position, what);
    return ExprValue();
}

// IsNULL of a field: a kind-4 field is null while it holds no expression, whatever that expression
// gives; any other field while its value is null (kind 6: data null and a null expression).
bool fieldIsNull(const RecordData &record, int field)
{
    const KDSFieldKind kind = record.schema()->fields.at(field)->kind;
    if (kind == fkExpression || kind == fkTable)
        return dataIsNull(record, field);
    return readValue(record, field).isNull();
}

// Climbs from a nested table through its owner record to the table around it until one has a
// database; null when the outermost table has none.
DatabaseData *databaseOf(const TableData *table)
{
    while (table) {
        if (DatabaseData *database = table->database())
            return database;
        table = table->ownerRecord() ? table->ownerRecord()->table() : nullptr;
    }
    return nullptr;
}

bool sameFullName(const TableData &table, const QString &name)
{
    if (table.nameSpace.isEmpty())
        return table.name.compare(name, Qt::CaseInsensitive) == 0;
    const int split = table.nameSpace.size();
    // The length test comes first so that name.at(split) stays in range. For "FBFX:BQItem" split
    // is 4, the length must be 4 + 1 + 6 = 11, and the colon must stand at offset 4.
    return name.size() == split + 1 + table.name.size() && name.at(split) == QLatin1Char(':')
        && name.leftRef(split).compare(table.nameSpace, Qt::CaseInsensitive) == 0
        && name.midRef(split + 1).compare(table.name, Qt::CaseInsensitive) == 0;
}

// A table by the name an expression gives it. A full name ("FBFX:BQItem", or the name of a table
// without namespace) is looked for in the own database first, then in the model's databases in
// order, as record links are. A name that is no full name may stand for a table of any namespace, but
// only for one: where several tables answer to it, picking one would depend on the order of the
// databases, so it is refused.
TableData *searchTables(const DatabaseData *own, const ModelData *model, const QString &name, QString *problem)
{
    auto full = [&](const DatabaseData &database) -> TableData * {
        for (const auto &table : database.tables) {
            if (sameFullName(*table, name))
                return table.data();
        }
        return nullptr;
    };
    if (own) {
        if (TableData *table = full(*own))
            return table;
    }
    if (model) {
        for (const auto &database : model->databases) {
            if (database.data() == own)
                continue;
            if (TableData *table = full(*database))
                return table;
        }
    }
    // A name with a colon can only be a full name, so the search by bare name below does not apply
    // to it.
    if (name.contains(QLatin1Char(':')))
        return nullptr;
    // This pass gathers every match instead of stopping at the first, because only the full count
    // shows whether the name is ambiguous.
    QVector<TableData *> found;
    auto bare = [&](const DatabaseData &database) {
        for (const auto &table : database.tables) {
            if (table->name.compare(name, Qt::CaseInsensitive) == 0)
                found.append(table.data());
        }
    };
    if (own)
        bare(*own);
    if (model) {
        for (const auto &database : model->databases) {
            if (database.data() != own)
                bare(*database);
        }
    }
    if (found.size() <= 1)
        return found.value(0, nullptr);
    QStringList names;
    for (const TableData *table : qAsConst(found)) {
        const DatabaseData *database = databaseOf(table);
        names << QStringLiteral("\"%1\" of %2").arg(table->fullName(), database ? database->name : QString());
    }
    // The last name is split off for the wording: three matches read as "A, B and C", two as "A
    // and B".
    const QString last = names.takeLast();
    *problem = QStringLiteral("the table name \"%1\" is ambiguous: %2 and %3 (give the full name)")
                   .arg(name, names.join(QStringLiteral(", ")), last);
    return nullptr;
}

// Clears ok only for a division by zero; the returned 0.0 is then no result, and the caller must
// test ok before using it.
double arithmetic(ExprArith op, double x, double y, bool *ok)
{
    *ok = true;
    switch (op) {
    case ExprArith::Add: return x + y;
    case ExprArith::Subtract: return x - y;
    case ExprArith::Multiply: return x * y;
    case ExprArith::Divide:
        if (y == 0.0)
            break;
        return x / y;
    }
    *ok = false;
    return 0.0;
}

} // namespace

ExprValue ExprEvaluator::evaluate(const CompiledExpr &expr, const RecordData &record)
{
    return expr.root ? eval(*expr.root, record, expr) : ExprValue();
}

// The search starts in the record's own database, so an answer holds only for that scope; the
// model serves as scope when there is no database. Failed lookups are remembered with their
// problem text, so a missing or ambiguous name is searched once as well. Names are matched here by
// exact case, so another spelling merely gets its own entry. The entries are raw pointers and must
// be forgotten before a table they point to goes away.
TableData *ExprEvaluator::findTable(const RecordData &near, const QString &name, QString *problem)
{
    const DatabaseData *own = databaseOf(near.table());
    const ModelData *model = near.model();
    const void *scope = own ? static_cast<const void *>(own) : static_cast<const void *>(model);
    if (!scope)
        return nullptr;
    for (const FoundTable &found : m_tables) {
        if (found.scope == scope && found.name == name) {
            *problem = found.problem;
            return found.table;
        }
    }
    TableData *table = searchTables(own, model, name, problem);
    m_tables.append(FoundTable{scope, name, table, *problem});
    return table;
}

// Follows one link per entry in names. With node.field = A and names = [B, C], A leads to a record
// whose field B is the next link, and C is the field to read in the record that B leads to. The
// outputs are set only when the result is true; false means the path reads as null, unless missing
// has thrown.
bool ExprEvaluator::resolvePath(const ExprNode &node, const RecordData &record, const CompiledExpr &expr,
                                const RecordData **target, int *field)
{
    const RecordData *current = &record;
    int index = node.field;
    for (const QString &name : node.names) {
        const FieldSchemaData &link = *current->schema()->fields.at(index);
        if (link.masterTable.isEmpty()) {
            missing(expr, node, QStringLiteral("the field \"%1\" references no table").arg(link.name));
            return false;
        }
        // An empty link ends the path before its table is looked up, so a record that links to
        // nothing gives null even where the table could not be found.
        if (dataIsNull(*current, index))
            return false;
        QString problem;
        TableData *table = findTable(*current, link.masterTable, &problem);
        if (!table) {
            // Only an ambiguous name is reported here. A table that is simply not found leaves
            // problem empty, and the path reads as null in both modes.
            if (!problem.isEmpty())
                missing(expr, node, problem);
            return false;
        }
        double id = 0.0;
        // The range is checked on the double, before qRound, so that the rounded id fits an int. A
        // fractional id goes to the nearest one: 2.6 looks up record 3.
        if (!ExprValue::fromVariant(readValue(*current, index)).toNumber(&id) || id < 1 || id > 2147483647.0)
            return false;
        const RecordData *next = table->byId.value(qRound(id), nullptr);
        if (!next)
            return false;
        index = next->schema()->indexOf(name);
        if (index < 0) {
            missing(expr, node, QStringLiteral("unknown field \"%1\" in table \"%2\"").arg(name, table->fullName()));
            return false;
        }
        // The index now counts in next's schema, so record and index must move on together.
        current = next;
    }
    *target = current;
    *field = index;
    return true;
}

// Fields and paths go to fieldIsNull instead of eval, because a field that holds an expression is
// not null even when that expression evaluates to null. A path that breaks off counts as null.
bool ExprEvaluator::operandIsNull(const ExprNode &node, const RecordData &record, const CompiledExpr &expr)
{
    if (node.kind == ExprNode::Field)
        return fieldIsNull(record, node.field);
    if (node.kind == ExprNode::Path) {
        const RecordData *target = nullptr;
        int field = -1;
        return !resolvePath(node, record, expr, &target, &field) || fieldIsNull(*target, field);
    }
    return eval(node, record, expr).isNull();
}

// Sums or lists one field over the rows that meet the condition. The rows come from a nested table
// of this record when node.field is set, otherwise from a table found by name. With no matching
// row a sum is 0 and a list is empty, neither of them null.
ExprValue ExprEvaluator::aggregate(const ExprNode &node, const RecordData &record, const CompiledExpr &expr)
{
    const TableData *table = nullptr;
    const TableSchemaData *schema = nullptr;
    if (node.field >= 0) {
        const ConstFieldCell cell = record.cellAt(node.field);
        table = cell ? cell.nested().data() : nullptr;
        // Without a nested table in the cell the schema declared for the field stands in, so the
        // field name and the condition are still checked although there are no rows to visit.
        schema = table ? table->schema.data() : record.schema()->fields.at(node.field)->nested.data();
    } else {
        QString problem;
        table = findTable(record, node.names.at(0), &problem);
        if (!table)
            return missing(expr, node, problem.isEmpty() ? QStringLiteral("unknown table \"%1\"").arg(node.names.at(0)) : problem);
        schema = table->schema.data();
    }
    QVector<ExprValue> values;
    double total = 0.0;
    if (schema) {
        const int field = schema->indexOf(node.names.at(1));
        if (field < 0) {
            return missing(expr, node, QStringLiteral("unknown field \"%1\" in table \"%2\"")
                                           .arg(node.names.at(1), node.names.at(0)));
        }
        // The condition is compiled against the schema of the rows, not of the outer record, so
        // its plain names mean fields of each row. Passing the whole text with a span keeps error
        // positions true to what the user wrote.
        const QSharedPointer<const CompiledExpr> condition =
            ExprCache::compile(*schema, expr.text, node.spanStart, node.spanEnd, expr.mode);
        if (!condition->root)
            return ExprValue();
        const auto rows = table ? table->rows : QVector<RecordPtr>();
        for (const auto &row : rows) {
            // Rows are charged before the condition is tested, so rejected ones count too. A
            // counter of 2 admits two rows; the third takes it to -1 and the partial result is
            // given up for null. The counter stays negative, so later aggregates stop at their
            // first row.
            if (m_budget && --*m_budget < 0)
                return ExprValue();
            if (!eval(*condition->root, *row, *condition).truth())
                continue;
            const ExprValue value = ExprValue::fromVariant(readValue(*row, field));
            double n = 0.0;
            if (!node.sum)
                values.append(value);
            else if (value.toNumber(&n))
                total += n; // a sum skips nulls and texts that are no number
        }
    }
    return node.sum ? ExprValue::fromNumber(total) : ExprValue::fromList(values);
}

// Gives the value of one node; every name in it refers to the given record, and expr supplies the
// mode and text for errors. Children are evaluated only as far as the result needs them, so a
// run-time name error in a skipped child does not show.
ExprValue ExprEvaluator::eval(const ExprNode &node, const RecordData &record, const CompiledExpr &expr)
{
    switch (node.kind) {
    case ExprNode::Literal:
        return node.literal;
    case ExprNode::Field:
        return ExprValue::fromVariant(readValue(record, node.field));
    case ExprNode::Unknown:
        return ExprValue();
    case ExprNode::Path: {
        const RecordData *target = nullptr;
        int field = -1;
        if (!resolvePath(node, record, expr, &target, &field))
            return ExprValue();
        return ExprValue::fromVariant(readValue(*target, field));
    }
    case ExprNode::Not:
        return ExprValue::fromBoolean(!eval(*node.children.front(), record, expr).truth());
    case ExprNode::And:
        for (const auto &child : node.children) {
            if (!eval(*child, record, expr).truth())
                return ExprValue::fromBoolean(false);
        }
        return ExprValue::fromBoolean(true);
    case ExprNode::Or:
        for (const auto &child : node.children) {
            if (eval(*child, record, expr).truth())
                return ExprValue::fromBoolean(true);
        }
        return ExprValue::fromBoolean(false);
    case ExprNode::Compare: {
        // a comparison with null (or a list) on either side is false, "<>" included
        const ExprValue a = eval(*node.children[0], record, expr);
        // The right side is not evaluated once the left is no scalar, since the outcome is already
        // settled.
        if (!a.isScalar())
            return ExprValue::fromBoolean(false);
        const ExprValue b = eval(*node.children[1], record, expr);
        if (!b.isScalar())
            return ExprValue::fromBoolean(false);
        const int c = compareValues(a, b);
        switch (node.compare) {
        case ExprCompare::Equal: return ExprValue::fromBoolean(c == 0);
        case ExprCompare::NotEqual: return ExprValue::fromBoolean(c != 0);
        case ExprCompare::Less: return ExprValue::fromBoolean(c < 0);
        case ExprCompare::Greater: return ExprValue::fromBoolean(c > 0);
        case ExprCompare::LessEqual: return ExprValue::fromBoolean(c <= 0);
        case ExprCompare::GreaterEqual: return ExprValue::fromBoolean(c >= 0);
        }
        return ExprValue::fromBoolean(false);
    }
    case ExprNode::In: {
        const ExprValue a = eval(*node.children[0], record, expr);
        // A null on the left is in no list, even if the list itself contains a null.
        if (!a.isScalar())
            return ExprValue::fromBoolean(false);
        for (size_t i = 1; i < node.children.size(); ++i) {
            if (valuesEqual(a, eval(*node.children[i], record, expr)))
                return ExprValue::fromBoolean(true);
        }
        return ExprValue::fromBoolean(false);
    }
    case ExprNode::IsNull:
        // The inequality flips the answer for the negated form: a null operand gives true != true,
        // which is false, for "is not Null".
        return ExprValue::fromBoolean(operandIsNull(*node.children.front(), record, expr) != node.negated);
    case ExprNode::Negate: {
        double n = 0.0;
        const ExprValue v = eval(*node.children.front(), record, expr);
        return v.isScalar() && v.toNumber(&n) ? ExprValue::fromNumber(-n) : ExprValue();
    }
    case ExprNode::Arith: {
        // Folds the operands strictly from left to right: 8, 2, 4 with Divide and Multiply gives 8
        // / 2 = 4, then 4 * 4 = 16. There is no precedence within one node, so operators that bind
        // tighter must already sit in a child node.
        ExprValue acc = eval(*node.children.front(), record, expr);
        for (size_t i = 1; i < node.children.size(); ++i) {
            const ExprValue rhs = eval(*node.children[i], record, expr);
            if (!acc.isScalar() || !rhs.isScalar())
                return ExprValue();
            const ExprArith op = node.arith[i - 1];
            double x = 0.0;
            double y = 0.0;
            const bool numbers = acc.toNumber(&x) && rhs.toNumber(&y);
            if (!numbers) {
                // When either side is no number, Add joins the two as texts and the other
                // operators give null. The joined text becomes the left operand of the next step.
                if (op != ExprArith::Add)
                    return ExprValue();
                acc = ExprValue::fromText(acc.toText() + rhs.toText());
                continue;
            }
            bool ok = false;
            const double result = arithmetic(op, x, y, &ok);
            if (!ok)
                return ExprValue();
            acc = ExprValue::fromNumber(result);
            if (acc.isNull())
                return acc;
        }
        return acc;
    }
    case ExprNode::Pos: {
        const QString sub = eval(*node.children[0], record, expr).toText();
        const QString text = eval(*node.children[1], record, expr).toText();
        // The result counts from 1, and indexOf's -1 for no match becomes 0: 'b' in 'abc' is found
        // at offset 1 and gives 2. An empty search text is caught first, because indexOf would
        // find it at offset 0 and the result would be 1.
        return ExprValue::fromNumber(sub.isEmpty() ? 0 : text.indexOf(sub) + 1);
    }
    case ExprNode::Iif:
        // Only the chosen branch is evaluated, so the condition can guard a branch that would
        // throw.
        return eval(*node.children[0], record, expr).truth() ? eval(*node.children[1], record, expr)
                                                             : eval(*node.children[2], record, expr);
    case ExprNode::SameOrEmpty: {
        // the value every listed value shares, else an empty text
        const ExprValue v = eval(*node.children.front(), record, expr);
        if (v.type != ExprValue::List)
            return v;
        // This check must precede the loop's end result, since front() of an empty list is
        // undefined.
        if (v.list->isEmpty())
            return ExprValue::fromText(QString(QLatin1String("")));
        for (const ExprValue &item : *v.list) {
            if (!identicalValues(item, v.list->front()))
                return ExprValue::fromText(QString(QLatin1String("")));
        }
        return v.list->front();
    }
    case ExprNode::Aggregate:
        return aggregate(node, record, expr);
    }
    return ExprValue();
}

} // namespace kdsp
