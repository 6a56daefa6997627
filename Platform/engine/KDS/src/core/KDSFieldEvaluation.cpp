#include "KDSData_p.h"

#include "expr/KDSExprCache_p.h"
#include "expr/KDSExprEvaluator_p.h"

#include <QVarLengthArray>

#include <exception>

namespace kdsp {

namespace {

// Expression fields may read each other. Reading one evaluates its expression, which may read
// another, and so on; these limits keep that finite: a field already being evaluated on the same
// record (a cycle) reads as null, nesting is bounded, and so is the total work one outermost read may
// cause (fields that each read several others, or nested aggregates, could otherwise multiply
// without a cycle). A unit of work is one field evaluated or one row visited by an aggregate.
constexpr int c_maxNesting = 16;
constexpr long c_maxWorkPerRead = 1000000;

struct Evaluation
{
    const RecordData *record;
    const QString *text;
};

struct FieldEvaluationState
{
    QVarLengthArray<Evaluation, c_maxNesting> active;
    long remaining = c_maxWorkPerRead;
    bool exhausted = false;
};

// Per thread: different models may be evaluated on different threads at once.
thread_local FieldEvaluationState t_state;

class NestingGuard
{
public:
    NestingGuard(const RecordData &record, const QString &text)
    {
        FieldEvaluationState &state = t_state;
        if (state.exhausted || state.active.size() >= c_maxNesting || --state.remaining < 0) {
            state.exhausted = true;
            return;
        }
        for (const Evaluation &e : state.active) {
            if (e.record == &record && *e.text == text)
                return; // a cycle
        }
        state.active.append(Evaluation{&record, &text});
        m_admitted = true;
    }
    ~NestingGuard()
    {
        FieldEvaluationState &state = t_state;
        if (m_admitted)
            state.active.removeLast();
        if (state.active.isEmpty()) {
            state.remaining = c_maxWorkPerRead;
            state.exhausted = false;
        }
    }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

    bool admitted() const { return m_admitted; }
    // An outermost read whose nested reads ran out of budget has no trustworthy value.
    bool outermostExhausted() const
    {
        if (t_state.remaining < 0)
            t_state.exhausted = true;
        return t_state.active.size() == 1 && t_state.exhausted;
    }
    long *workBudget() const { return &t_state.remaining; }

private:
    bool m_admitted = false;
};

// The common case, "25" or "-.2", without going through the compiler.
bool readNumberLiteral(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const QChar c : t) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+')
            && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return false;
    }
    return textToNumber(t, value);
}

} // namespace

QVariant evaluateFieldExpression(const RecordData &record, const QString &text)
{
    double number = 0.0;
    if (readNumberLiteral(text, &number))
        return QVariant(number);
    NestingGuard guard(record, text);
    if (!guard.admitted())
        return QVariant();
    try {
        const QSharedPointer<const CompiledExpr> compiled = ExprCache::compile(*record.schema(), text, ExprMode::FieldValue);
        ExprEvaluator evaluator;
        evaluator.setWorkBudget(guard.workBudget());
        const ExprValue value = evaluator.evaluate(*compiled, record);
        if (guard.outermostExhausted() || value.type == ExprValue::List)
            return QVariant();
        return value.toVariant();
    } catch (const std::exception &) {
        return QVariant(); // reading a field never throws
    }
}

} // namespace kdsp
