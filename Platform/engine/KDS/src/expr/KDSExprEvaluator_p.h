#pragma once

#include "KDSExprNode_p.h"

#include <QVarLengthArray>

namespace kdsp {

struct RecordData;
struct TableData;
struct FieldSchemaData;

/// Evaluates compiled expressions on records. One evaluator serves a whole pass over a table: it
/// remembers the tables that "~" links and aggregates lead to, so that a filter over many records
/// looks each of them up once. Not for sharing between threads.
class ExprEvaluator
{
public:
    /// Throws KDSException in condition mode when a name is not found in a table reached at run time.
    ExprValue evaluate(const CompiledExpr &expr, const RecordData &record);
    bool test(const CompiledExpr &expr, const RecordData &record) { return evaluate(expr, record).truth(); }
    /// Forgets the tables found so far; for use after code outside the engine ran and may have
    /// changed the model.
    void forgetTables() { m_tables.clear(); }
    /// Makes every row that an aggregate visits take one unit from the counter; once it drops below
    /// zero, aggregates give null. Null (the default) leaves the work unbounded.
    void setWorkBudget(long *remaining) { m_budget = remaining; }

private:
    ExprValue eval(const ExprNode &node, const RecordData &record, const CompiledExpr &expr);
    bool operandIsNull(const ExprNode &node, const RecordData &record, const CompiledExpr &expr);
    bool resolvePath(const ExprNode &node, const RecordData &record, const CompiledExpr &expr,
                     const RecordData **target, int *field);
    ExprValue aggregate(const ExprNode &node, const RecordData &record, const CompiledExpr &expr);
    /// Null when no table or several answer to the name; for several, problem says which.
    TableData *findTable(const RecordData &near, const QString &name, QString *problem);

    struct FoundTable
    {
        const void *scope;
        QString name;
        TableData *table;
        QString problem;
    };
    QVarLengthArray<FoundTable, 8> m_tables;
    long *m_budget = nullptr;
};

} // namespace kdsp
