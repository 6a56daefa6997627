/*
 * Fills the declare-side fields of a job's tables from the fields beside them, copying numbers and
 * rewriting expressions so that an operand X becomes DL_X where the table's schema has that macro.
 * Expressions pass through one operand splitter, and the rules plugged into it add the
 * extra-expense dictionary or the summary cost codes as further sources. The table walkers return
 * at once on a null table, and most check the fields they need before the first write. The
 * dictionary's declared rows must be appended before the other items are rewritten, because that
 * rewrite looks them up.
 */
#include "TKWDeclareUtils.h"
#include "TKWDeclareUtils_p.h"

#include "KDSCustomMacroDefs.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSIndexFiles.h"
#include "KDSTableSchema.h"
#include "PRXMeasureItemUtils.h"
#include "PRXNameConsts.h"
#include "PRXSpecialNormItemUtils.h"
#include "VNOStrUtils.h"

#include <QHash>
#include <QSet>
#include <QStringList>

const QString pfnJL_DeclareTaxRatio = QStringLiteral("JL_DeclareTaxRatio");
const QString pfnJL_DeclareMarketRate = QStringLiteral("JL_DeclareMarketRate");
const QString pfnJL_DeclareMarketPreTaxRate = QStringLiteral("JL_DeclareMarketPreTaxRate");

namespace {

// Passed to every sameValue call here, both for "is zero" tests and for deciding whether a stored
// percentage or quantity already matches.
const double c_dTolerance = 1e-12;
// The JL_QuantityCalcStyleID a measure bill must hold to get a declared percentage. The IIF text
// below spells out the same 3, so the two must change together.
const int c_nPercentCalcStyle = 3;

const QString c_sDeclareMacroPrefix = QStringLiteral("DL_");
// Joined with a plain field name to reach its declared twin: "TaxRatio" leads to
// "JL_DeclareTaxRatio".
const QString c_sDeclareFieldPrefix = QStringLiteral("JL_Declare");
// Searched for as a plain substring, so spaces and letter case must match the stored expressions
// exactly. It ends after the 3, which leaves the branches free to vary.
const QString c_sQuantityCalcStyleIIF = QStringLiteral("IIF(~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3");
// The row id goes between this text and the end text: id 12 gives
// "Summary.JL_DeclareAmount[SummaryID=12].Sum".
const QString c_sSummaryDeclareAmount = QStringLiteral("Summary.JL_DeclareAmount[SummaryID=");
const QString c_sSummaryDeclareAmountEnd = QStringLiteral("].Sum");

const QString c_sQuantityExpr = QStringLiteral("QuantityExpr");
const QString c_sDeclareQuantityExpr = QStringLiteral("JL_DeclareQuantityExpr");
const QString c_sDeclareQuantityPercent = QStringLiteral("JL_DeclareQuantityPercent");
const QString c_sPeriodDetail = QStringLiteral("JL_CalcPeriodDataDetail");
const QString c_sMarketBaseQuantity = QStringLiteral("MarketBaseQuantity");
const QString c_sBudgetBaseQuantity = QStringLiteral("BudgetBaseQuantity");
const QString c_sDeclareMarketBaseQuantity = QStringLiteral("JL_DeclareMarketBaseQuantity");
const QString c_sDeclareBudgetBaseQuantity = QStringLiteral("JL_DeclareBudgetBaseQuantity");
const QString c_sBaseAmount = QStringLiteral("BaseAmount");
const QString c_sDeclareBaseAmount = QStringLiteral("JL_DeclareBaseAmount");
const QString c_sRate = QStringLiteral("Rate");
const QString c_sQuantity = QStringLiteral("Quantity");
const QString c_sDeclareRate = QStringLiteral("JL_DeclareRate");
const QString c_sDeclareQuantity = QStringLiteral("JL_DeclareQuantity");
const QString c_sContractRate = QStringLiteral("JL_ContractRate");
const QString c_sContractQuantity = QStringLiteral("JL_ContractQuantity");
const QString c_sDeclarePercent = QStringLiteral("JL_DeclarePercent");
const QString c_sActualPercent = QStringLiteral("JL_ActualPercent");
const QString c_sPercent = QStringLiteral("JL_Percent");
const QString c_sQuantityCalcStyleID = QStringLiteral("JL_QuantityCalcStyleID");
const QString c_sMeasureItemID = QStringLiteral("MeasureItemID");
const QString c_sCostCode = QStringLiteral("CostCode");
const QString c_sDescription = QStringLiteral("Description");

// The operator characters that separate operands: the class "[+\-*/()]", written out so that the
// split of every expression of a job costs a scan, not a regular-expression match.
bool isOperator(QChar c)
{
    // Commas, spaces and square brackets are not separators, so "A,B" counts as one operand. A
    // minus inside a number does separate: "1e-3" is cut into "1e" and "3", and comes back
    // unchanged as long as no rule matches either piece.
    switch (c.unicode()) {
    case '+': case '-': case '*': case '/': case '(': case ')':
        return true;
    default:
        return false;
    }
}

// Every operand (the text between operator characters, possibly empty) trimmed and, when not empty,
// passed to the rule; the operators stay where they were. Operand texts are only ever appended, never
// used as a format, so a "%1" inside one stays as it is.
template<typename Rule>
QString rewriteOperands(const QString &expression, const Rule &rule)
{
    QString result;
    result.reserve(expression.size() + 16);
    int start = 0;
    const int size = expression.size();
    // The loop runs one step past the last character so that the final operand is flushed too.
    // With a macro DL_A and no DL_B, "A+B*2" yields the operands A, B and 2 and becomes
    // "DL_A+B*2".
    for (int i = 0; i <= size; ++i) {
        if (i < size && !isOperator(expression.at(i)))
            continue;
        // Trimming drops the spaces around operators, so "A + B" comes back as "A+B" even when no
        // operand is replaced. Spaces inside an operand stay.
        const QString operand = trim(expression.mid(start, i - start));
        if (!operand.isEmpty())
            result += rule(operand);
        if (i < size)
            result += expression.at(i);
        start = i + 1;
    }
    return result;
}

// The custom macro codes of one schema. A walk over a table asks for every operand of every record,
// so it hashes the codes once (same answers as KDSCustomMacroDefs::find: exact, case-sensitive); a
// single rewrite asks the schema directly.
class MacroCodes
{
public:
    // A null schema is accepted and leads to an empty set of definitions, so callers need no check
    // of their own. The hashed form is a snapshot: a macro added to the schema later is not seen
    // by this object.
    explicit MacroCodes(const KDSTableSchema &schema, bool hashed = true)
        : m_defs(schema.isNull() ? KDSCustomMacroDefs() : schema.customMacroDefs())
    {
        // Leaves m_hashed off, which sends contains() to the definitions themselves instead of the
        // empty set.
        if (!hashed)
            return;
        m_hashed = true;
        const int count = m_defs.count();
        m_codes.reserve(count);
        for (int i = 0; i < count; ++i)
            m_codes.insert(m_defs.item(i).code());
    }

    bool contains(const QString &code) const
    {
        return m_hashed ? m_codes.contains(code) : !m_defs.find(code).isNull();
    }

    // "DL_" + operand when that macro exists, else the operand.
    QString declared(const QString &operand) const
    {
        // An operand that already reads DL_X is looked up as DL_DL_X, so rewriting a text twice
        // leaves it alone unless such a macro exists.
        const QString code = c_sDeclareMacroPrefix + operand;
        return contains(code) ? code : operand;
    }

private:
    KDSCustomMacroDefs m_defs;
    QSet<QString> m_codes;
    bool m_hashed = false;
};

// Passes a null table on as a null schema, which MacroCodes treats as having no macros.
KDSTableSchema schemaOf(const KDSTable &table)
{
    return table.isNull() ? KDSTableSchema() : table.schema();
}

KDSTableSchema schemaOf(const KDSRecord &record)
{
    return record.isNull() ? KDSTableSchema() : schemaOf(record.table());
}

QString rewrite(const QString &expression, const MacroCodes &macros)
{
    return rewriteOperands(expression, [&macros](const QString &operand) { return macros.declared(operand); });
}

// The declared rows of the extra-expense dictionary, by Description: the dictionary does not change
// during a walk over the other items, so each code is located once (locate compares values, so a
// quote in a code from the file is just a character).
class DictionaryCodes
{
public:
    explicit DictionaryCodes(const KDSTable &dictionary) : m_dictionary(dictionary) {}

    bool contains(const QString &code) const
    {
        if (m_dictionary.isNull())
            return false;
        // Misses are remembered as well as hits, since most operands of an expression may have no
        // dictionary row and would otherwise be located again for each record.
        const auto known = m_found.constFind(code);
        if (known != m_found.constEnd())
            return known.value();
        // The answer is fixed at the first question, so a row appended to the dictionary
        // afterwards is not found through this object.
        const bool found = !m_dictionary.locate(c_sDescription, code).isNull();
        m_found.insert(code, found);
        return found;
    }

private:
    KDSTable m_dictionary;
    // Mutable because contains() is const for its callers, yet fills the cache.
    mutable QHash<QString, bool> m_found;
};

QString rewriteWithDictionary(const QString &expression, const MacroCodes &macros, const DictionaryCodes &dictionary)
{
    return rewriteOperands(expression, [&](const QString &operand) {
        // The same DL_ code is tried as a macro first and as a dictionary Description second.
        // Either hit gives the same text, so the order only saves a table lookup.
        const QString code = c_sDeclareMacroPrefix + operand;
        return macros.contains(code) || dictionary.contains(code) ? code : operand;
    });
}

QString rewriteBaseAmount(const QString &expression, const MacroCodes &macros, const QMap<QString, QString> &costCodes)
{
    return rewriteOperands(expression, [&](const QString &operand) {
        // A cost code wins over a macro of the same name. The map's keys must be upper case,
        // because only the operand is converted here: with A1 mapped to summary row 12, "a1*0.5"
        // becomes "Summary.JL_DeclareAmount[SummaryID=12].Sum*0.5". The inserted text is not
        // scanned again, so its own characters are never taken for operands.
        const auto found = costCodes.constFind(upperCase(operand));
        return found != costCodes.constEnd() ? found.value() : macros.declared(operand);
    });
}

void rewriteIIFBranches(QString &expression, const MacroCodes &macros)
{
    // Piece 0 holds the condition and must stay as it is. "IIF(c = 3,A,B+C)" splits into "IIF(c =
    // 3", "A" and "B+C)"; the last two are rewritten separately, and the commas are put back by
    // the join. A text without a comma is unchanged.
    QStringList pieces = expression.split(QLatin1Char(','));
    for (int i = 1; i < pieces.size(); ++i)
        pieces[i] = rewrite(pieces.at(i), macros);
    expression = pieces.join(QLatin1Char(','));
}

// The declared twin of a detail's base quantity: the macro of the whole expression, else both
// branches of the percent-mode IIF that the conversion and the contract job write, else the operands.
QString declaredBaseQuantity(const QString &expression, const MacroCodes &macros)
{
    // Must be tried before the split, because a macro code may itself contain operators: for "A+B"
    // the code "DL_A+B" could never be found operand by operand.
    const QString whole = c_sDeclareMacroPrefix + expression;
    if (macros.contains(whole))
        return whole;
    QString result = expression;
    // The plain rewrite does not cut at commas, so it would see the condition and the first branch
    // as a single operand and leave the branch undeclared.
    if (expression.contains(c_sQuantityCalcStyleIIF))
        rewriteIIFBranches(result, macros);
    else
        result = rewrite(expression, macros);
    return result;
}

// Checks the fields an initialiser reads and writes before it changes anything, so that a table of
// an unexpected shape fails with a clear message and not halfway through.
void requireFields(const KDSTableSchema &schema, const QString &tableName, std::initializer_list<const QString *> names)
{
    // Stops at the first missing field. The list holds addresses, so the names must outlive the
    // call, as the constants used by the callers do.
    for (const QString *name : names) {
        if (schema.findFieldSchema(*name).isNull())
            throw KDSException(QStringLiteral("the table \"%1\" has no field \"%2\"").arg(tableName, *name));
    }
}

void requireFields(const KDSTable &table, std::initializer_list<const QString *> names)
{
    requireFields(table.schema(), table.fullName(), names);
}

void initNormItemDeclareExpr(KDSTable normItems, bool withPeriodRows)
{
    if (normItems.isNull())
        return;
    requireFields(normItems, {&c_sQuantityExpr, &c_sDeclareQuantityExpr});
    const KDSTableSchema schema = normItems.schema();
    const MacroCodes macros(schema);
    // Period rows are looked at only on request and only where the field is a nested table; in
    // other shapes of the schema they are skipped without an error.
    const KDSFieldSchema periodField = withPeriodRows ? schema.findFieldSchema(c_sPeriodDetail) : KDSFieldSchema();
    const bool hasPeriodRows = !periodField.isNull() && periodField.kind() == fkTable;
    if (hasPeriodRows)
        requireFields(periodField.nestedSchema(), normItems.fullName() + QLatin1Char('.') + c_sPeriodDetail,
                      {&c_sDeclareQuantityExpr});
    for (int i = 0; i < normItems.recordCount(); ++i) {
        KDSRecord normItem = normItems.record(i);
        const QString quantityExpr = normItem.expression(c_sQuantityExpr);
        // A non-empty QuantityExpr is the source; otherwise the declared expression already there
        // is rewritten in place. So "A*2" replaces any earlier declared text with "DL_A*2" when
        // DL_A exists, while a declared text without a quantity expression is kept and only has
        // its operands replaced.
        const QString source = quantityExpr.compare(QString(), Qt::CaseInsensitive) != 0
                                   ? quantityExpr : normItem.expression(c_sDeclareQuantityExpr);
        normItem.setExpression(c_sDeclareQuantityExpr, rewrite(source, macros));
        if (!hasPeriodRows)
            continue;
        // the period rows hold plain texts, rewritten with the macros of the norm items' schema; a text
        // the rewrite leaves as it is is not written again, so that an empty row stays null
        const KDSTable rows = normItem.field(c_sPeriodDetail).asTable();
        for (int r = 0; r < rows.recordCount(); ++r) {
            KDSField declared = rows.record(r).field(c_sDeclareQuantityExpr);
            const QString text = declared.asString();
            const QString rewritten = rewrite(text, macros);
            if (rewritten != text)
                declared.setAsString(rewritten);
        }
    }
}

void initLMMDetailDeclareExpr(KDSTable details)
{
    if (details.isNull())
        return;
    requireFields(details, {&c_sMarketBaseQuantity, &c_sBudgetBaseQuantity, &c_sDeclareMarketBaseQuantity,
                            &c_sDeclareBudgetBaseQuantity});
    const MacroCodes macros(details.schema());
    for (int i = 0; i < details.recordCount(); ++i) {
        KDSRecord detail = details.record(i);
        // intended: without a market base quantity the budget side is not declared either
        const QString market = detail.expression(c_sMarketBaseQuantity);
        if (market.isEmpty())
            continue;
        // Only the declared twin is written. The market expression itself keeps its operands, so
        // the step can be repeated with the same result.
        detail.setExpression(c_sDeclareMarketBaseQuantity, declaredBaseQuantity(market, macros));
        const QString budget = detail.expression(c_sBudgetBaseQuantity);
        // An empty budget expression leaves the declared budget field as it was, rather than
        // clearing it.
        if (budget.isEmpty())
            continue;
        detail.setExpression(c_sDeclareBudgetBaseQuantity, declaredBaseQuantity(budget, macros));
    }
}

void initActualEstiDeclareValues(KDSTable items)
{
    // A table without JL_DeclareRate is passed over quietly. Once that field exists, the other
    // three are required and a missing one throws.
    if (items.isNull() || items.schema().findFieldSchema(c_sDeclareRate).isNull())
        return;
    requireFields(items, {&c_sRate, &c_sQuantity, &c_sDeclareQuantity});
    for (int i = 0; i < items.recordCount(); ++i) {
        KDSRecord item = items.record(i);
        // Both values are copied as numbers, so a formula behind Rate or Quantity does not follow
        // into the declared fields.
        item.field(c_sDeclareRate).setAsFloat(item.asFloat(c_sRate));
        item.field(c_sDeclareQuantity).setAsFloat(item.asFloat(c_sQuantity));
    }
}

// The number a day-work rate of kind 4 stands for. A pricing file's rate expression is mostly a
// number, read as its text; a formula ("12*1.1") has no number as text, and reading 0 for it would
// zero the declared and contract rates while the rate itself is cleared, so its value is taken.
double expressionRate(const KDSField &rate)
{
    // The conversion succeeds only when the whole text is a number: "12.5" gives 12.5, while
    // "12*1.1" or an empty text falls back to the field's evaluated value.
    bool isNumber = false;
    const double number = rate.expression().toDouble(&isNumber);
    return isNumber ? number : rate.asFloat();
}

// The index must be 0 to 2 and is not checked. The names are static, so the returned reference
// stays valid after the call.
const QString &dayWorkCopiedField(int index)
{
    static const QString names[] = {QStringLiteral("TaxRatio"), QStringLiteral("MarketRate"),
                                    QStringLiteral("MarketPreTaxRate")};
    return names[index];
}

} // namespace

namespace TKWDeclareUtils {

// Returns the rewritten text and leaves the record untouched; storing it is up to the caller.
QString getNewDeclareExpr(KDSRecord record, const QString &fieldName)
{
    return replaceDeclareOperands(record, record.expression(fieldName), KDSRecord());
}

// A non-null macroRecord decides which schema's macros apply, which lets an expression be
// rewritten against another table's macros. With a null one the record's own schema is used.
QString replaceDeclareOperands(KDSRecord record, const QString &expression, KDSRecord macroRecord)
{
    const MacroCodes macros(schemaOf(macroRecord.isNull() ? record : macroRecord), false);
    return rewrite(expression, macros);
}

QString rewriteDeclareDescriptionExpr(KDSRecord record, const QString &expression, KDSTable dictionary)
{
    return rewriteWithDictionary(expression, MacroCodes(schemaOf(record), false), DictionaryCodes(dictionary));
}

QString rewriteDeclareBaseAmountExpr(KDSRecord summaryRecord, const QMap<QString, QString> &costCodes)
{
    return rewriteBaseAmount(summaryRecord.expression(c_sBaseAmount), MacroCodes(schemaOf(summaryRecord), false),
                             costCodes);
}

// Edits the caller's string in place and does not look for the percent-mode condition first, so
// the caller must pass an expression whose text before the first comma is to stay as it is.
void rewriteQuantityCalcStyleIIFExpr(KDSRecord record, QString &expression)
{
    rewriteIIFBranches(expression, MacroCodes(schemaOf(record), false));
}

// On an upgrade nothing is touched, not even an empty declared percentage.
void initFBFXBQItemDeclareExpr(KDSTable bills, bool isUpgrade)
{
    if (isUpgrade || bills.isNull())
        return;
    requireFields(bills, {&c_sQuantityExpr, &c_sDeclareQuantityExpr, &c_sDeclareQuantityPercent});
    const MacroCodes macros(bills.schema());
    for (int i = 0; i < bills.recordCount(); ++i) {
        KDSRecord bill = bills.record(i);
        if (PRXSpecialNormItemUtils::isBQContainsCZYSGRHJ(bill)) {
            const QString declared = rewrite(bill.expression(c_sQuantityExpr), macros);
            // The declared text is stored only if it begins with a declared macro. "A*2" turned
            // into "DL_A*2" is stored; "2*A" turned into "2*DL_A" is not, and the field keeps its
            // earlier content.
            if (declared.startsWith(c_sDeclareMacroPrefix))
                bill.setExpression(c_sDeclareQuantityExpr, declared);
        }
        // Applies to each bill, whether or not it passed the check above. Only null data is
        // replaced by a zero expression, so an existing percentage survives.
        KDSField percent = bill.field(c_sDeclareQuantityPercent);
        if (percent.dataIsNull())
            percent.setExpression(floatToStr(0));
    }
}

void initFBFXNormItemDeclareExpr(KDSTable normItems)
{
    initNormItemDeclareExpr(normItems, false);
}

void initFBFXLMMDetailDeclareExpr(KDSTable details)
{
    initLMMDetailDeclareExpr(details);
}

void initCSXMMeasureItemDeclareExpr(KDSTable bills, bool isUpgrade)
{
    if (isUpgrade || bills.isNull())
        return;
    requireFields(bills, {&c_sQuantityExpr, &c_sDeclareQuantityExpr});
    const MacroCodes macros(bills.schema());
    for (int i = 0; i < bills.recordCount(); ++i) {
        KDSRecord bill = bills.record(i);
        const KDSField quantityExpr = bill.field(c_sQuantityExpr);
        KDSField declared = bill.field(c_sDeclareQuantityExpr);
        // Fills gaps only: a declared expression that is already there wins, and a null quantity
        // expression does not create one. The norm items differ, as theirs is rewritten on each
        // run.
        if (declared.dataIsNull() && !quantityExpr.dataIsNull())
            declared.setExpression(rewrite(quantityExpr.expression(), macros));
    }
}

// Differs from the FBFX variant in also rewriting the texts of the nested period rows.
void initCSXMNormItemDeclareExpr(KDSTable normItems)
{
    initNormItemDeclareExpr(normItems, true);
}

void initCSXMFormulaEstiItemDeclareExpr(KDSTable items)
{
    if (items.isNull())
        return;
    requireFields(items, {&c_sBaseAmount, &c_sDeclareBaseAmount});
    const MacroCodes macros(items.schema());
    for (int i = 0; i < items.recordCount(); ++i) {
        KDSRecord item = items.record(i);
        // Written for each item without looking at the previous declared amount, so an empty
        // BaseAmount also empties the declared expression.
        item.setExpression(c_sDeclareBaseAmount, rewrite(item.expression(c_sBaseAmount), macros));
    }
}

void initCSXMLMMDetailDeclareExpr(KDSTable details)
{
    initLMMDetailDeclareExpr(details);
}

void initActualEstiItemTitleDeclareValues(KDSTable titles)
{
    initActualEstiDeclareValues(titles);
}

void initActualEstiItemDeclareValues(KDSTable items)
{
    initActualEstiDeclareValues(items);
}

// Adds all six rows on each call without looking for existing ones, so it should run once per
// dictionary, and before initOtherItemDeclareExpr, whose lookups by Description depend on these
// rows.
void appendExtraExpenseDeclareRows(KDSTable dictionary)
{
    if (dictionary.isNull())
        return;
    static const QString c_sType = QStringLiteral("Type");
    static const QString c_sReport = QStringLiteral("Report");
    static const QString c_sIsDeclare = QStringLiteral("JL_IsDeclare");
    requireFields(dictionary, {&c_sDescription, &c_sType, &c_sReport, &c_sIsDeclare});
    struct Row
    {
        QString description;
        QString type;
    };
    static const Row rows[] = {
        {QStringLiteral("DL_零星工作费"), QStringLiteral("3")},
        {QStringLiteral("DL_暂列金额"), QStringLiteral("4")},
        {QStringLiteral("DL_专业工程暂估价"), QStringLiteral("5")},
        {QStringLiteral("DL_计日工"), QStringLiteral("3")},
        {QStringLiteral("DL_索赔与现场签证"), QStringLiteral("6")},
        {QStringLiteral("DL_总承包服务费"), QStringLiteral("7")},
    };
    const QString no = QStringLiteral("False");
    const QString yes = QStringLiteral("True");
    for (const Row &row : rows) {
        // The record is filled before it is appended, so the table receives complete rows.
        KDSRecord record = dictionary.newRecord();
        record.field(c_sDescription).setAsString(row.description);
        record.field(c_sType).setAsString(row.type);
        record.field(c_sReport).setAsString(no);
        record.field(c_sIsDeclare).setAsString(yes);
        dictionary.append(record);
    }
}

void initOtherItemDeclareExpr(KDSTable otherItems)
{
    if (otherItems.isNull())
        return;
    requireFields(otherItems, {&c_sBaseAmount, &c_sDeclareBaseAmount});
    const KDSModel model = otherItems.model();
    // The dictionary is reached through the items' own model. If the model or the table is
    // missing, the lookup finds nothing and only the schema's macros are applied.
    const KDSTable dictionary = model.isNull() ? KDSTable() : model.findTable(dbnBusinessDB, ptnQTXMExtraExpenseDict);
    const MacroCodes macros(otherItems.schema());
    const DictionaryCodes codes(dictionary);
    for (int i = 0; i < otherItems.recordCount(); ++i) {
        KDSRecord item = otherItems.record(i);
        item.setExpression(c_sDeclareBaseAmount, rewriteWithDictionary(item.expression(c_sBaseAmount), macros, codes));
    }
}

void initDayWorkItemDeclareValues(KDSTable items, bool isUpgrade)
{
    if (items.isNull())
        return;
    for (int i = 0; i < items.recordCount(); ++i) {
        KDSRecord item = items.record(i);
        // Fields are looked up leniently here: each pair is handled only if both of its fields
        // exist, so tables without the declared columns pass through without an exception.
        KDSField rate = item.findField(c_sRate);
        KDSField declaredRate = item.findField(c_sDeclareRate);
        if (rate.isValid() && declaredRate.isValid()) {
            const KDSFieldKind kind = rate.fieldKind();
            // Rates of other kinds are left alone entirely: they are neither copied nor cleared.
            if (kind == fkNullExprData || kind == fkExpression) {
                // The number must be taken before the rate is cleared below. A rate expression
                // "12.5" ends as 12.5 in JL_DeclareRate and, outside an upgrade, in
                // JL_ContractRate, while Rate itself becomes null.
                const double number = kind == fkExpression ? expressionRate(rate) : rate.asFloat();
                // A null rate leaves the declared rate as it is, but the contract rate below is
                // still set from the number read.
                if (!rate.dataIsNull())
                    declaredRate.setAsFloat(number);
                // An upgraded job keeps the contract rate it already has.
                if (!isUpgrade) {
                    KDSField contractRate = item.findField(c_sContractRate);
                    if (contractRate.isValid())
                        contractRate.setAsFloat(number);
                }
                rate.setDataIsNull(true);
            }
        }
        KDSField quantity = item.findField(c_sQuantity);
        KDSField declaredQuantity = item.findField(c_sDeclareQuantity);
        if (quantity.isValid() && declaredQuantity.isValid()) {
            // The copy is made for any kind of quantity, but the source is cleared only for
            // fkNullExprData. A quantity held as an expression therefore stays in place, unlike a
            // rate held that way.
            declaredQuantity.setAsFloat(quantity.asFloat());
            if (quantity.fieldKind() == fkNullExprData)
                quantity.setDataIsNull(true);
        }
        // The bound must match the number of names in dayWorkCopiedField.
        for (int f = 0; f < 3; ++f) {
            const QString &name = dayWorkCopiedField(f);
            const KDSField source = item.findField(name);
            KDSField declared = item.findField(c_sDeclareFieldPrefix + name);
            if (source.isValid() && declared.isValid())
                declared.assign(source);
        }
    }
}

void initMeasureItemDeclarePercent(KDSModel job)
{
    if (job.isNull())
        return;
    const KDSTable bills = job.findTable(pdnBusinessDB, ptnCSXMMeasureItem);
    if (bills.isNull())
        return;
    requireFields(bills, {&c_sQuantityCalcStyleID, &c_sDeclarePercent, &c_sDeclareQuantity, &c_sContractQuantity,
                          &c_sPercent, &c_sQuantity});
    // The nested rows' fields are checked before the first bill is changed, so an unexpected
    // period table cannot stop the walk with some bills already recalculated.
    const KDSFieldSchema periodField = bills.schema().findFieldSchema(c_sPeriodDetail);
    if (!periodField.isNull() && periodField.kind() == fkTable)
        requireFields(periodField.nestedSchema(), bills.fullName() + QLatin1Char('.') + c_sPeriodDetail,
                      {&c_sDeclareQuantity, &c_sDeclarePercent, &c_sActualPercent, &c_sPercent, &c_sQuantity});
    const KDSDatabase database = bills.database();
    const KDSTable normItems = database.isNull() ? KDSTable() : database.findTable(ptnCSXMNormItem);
    // Handed to the special-bill check below. It stays null if there is no database or no norm
    // item table.
    const KDSIndexFile normIndex = normItems.isNull() ? KDSIndexFile() : normItems.indexFiles().find(c_sMeasureItemID);
    for (int i = 0; i < bills.recordCount(); ++i) {
        const KDSRecord bill = bills.record(i);
        if (!PRXMeasureItemUtils::isQuantifiableBill(bill) || bill.asInteger(c_sQuantityCalcStyleID) != c_nPercentCalcStyle)
            continue;
        // Special bills are skipped, except those that isBQContainsCZYSGRHJ accepts.
        if (PRXSpecialNormItemUtils::isSpecialBillItem(bill, normIndex) && !PRXSpecialNormItemUtils::isBQContainsCZYSGRHJ(bill))
            continue;
        const KDSField percent = bill.field(c_sDeclarePercent);
        // A percentage that is already set and not zero is kept, and the bill's period rows are
        // then left alone too. Null and zero both count as not yet calculated.
        if (!percent.isNull() && !sameValue(percent.asFloat(), 0.0, c_dTolerance))
            continue;
        recalcMeasureItemDeclarePercent(bill);
        recalcPeriodDeclarePercent(bill);
    }
}

void recalcMeasureItemDeclarePercent(KDSRecord bill)
{
    const double declared = bill.asFloat(c_sDeclareQuantity);
    const double contract = bill.asFloat(c_sContractQuantity);
    // Without a contract quantity there is nothing to divide by, so the percentage and the
    // completion field keep their values.
    if (sameValue(contract, 0.0, c_dTolerance))
        return;
    // A declared quantity of 30 against a contract quantity of 40 gives 75.
    const double percent = declared / contract * 100;
    KDSField declarePercent = bill.field(c_sDeclarePercent);
    // The null test makes sure a calculated 0 is really stored in an empty field; comparing
    // numbers alone could take null for 0. Values that already match are not written again.
    if (declarePercent.isNull() || !sameValue(declarePercent.asFloat(), percent, c_dTolerance))
        declarePercent.setAsFloat(percent);
    KDSField completion = bill.field(c_sPercent);
    // A zero completion percentage is turned into null when Quantity equals the declared quantity;
    // a non-zero one is never cleared here.
    if (sameValue(completion.asFloat(), 0.0, c_dTolerance) && sameValue(bill.asFloat(c_sQuantity), declared, c_dTolerance))
        completion.setIsNull(true);
}

void recalcPeriodDeclarePercent(KDSRecord bill)
{
    const double contract = bill.asFloat(c_sContractQuantity);
    if (sameValue(contract, 0.0, c_dTolerance))
        return;
    const KDSField periods = bill.findField(c_sPeriodDetail);
    const KDSTable rows = periods.isValid() ? periods.asTable() : KDSTable();
    if (rows.isNull() || rows.recordCount() == 0)
        return;
    requireFields(rows.schema(), bill.table().fullName() + QLatin1Char('.') + c_sPeriodDetail,
                  {&c_sDeclareQuantity, &c_sDeclarePercent, &c_sActualPercent, &c_sPercent, &c_sQuantity});
    for (int r = 0; r < rows.recordCount(); ++r) {
        KDSRecord row = rows.record(r);
        const double declared = row.asFloat(c_sDeclareQuantity);
        // Each row is measured against the bill's contract quantity, not one of its own: with 40
        // on the bill, rows declaring 10 and 20 get 25 and 50.
        const double percent = declared / contract * 100;
        // JL_ActualPercent is set together with the declared percentage and only when that one
        // changes, so a differing actual value survives if the declared percentage already
        // matches.
        if (!sameValue(percent, row.asFloat(c_sDeclarePercent), c_dTolerance)) {
            row.field(c_sDeclarePercent).setAsFloat(percent);
            row.field(c_sActualPercent).setAsFloat(percent);
        }
        // Same rule as for the bill, tested row by row and whether or not the percentage above was
        // written.
        if (sameValue(row.asFloat(c_sPercent), 0.0, c_dTolerance) && sameValue(row.asFloat(c_sQuantity), declared, c_dTolerance))
            row.setIsNull(c_sPercent, true);
    }
}

void initSummaryDeclareBaseAmount(KDSModel job)
{
    if (job.isNull())
        return;
    const KDSTable summary = job.findTable(dbnBusinessDB, ptnSummary);
    if (summary.isNull())
        return;
    requireFields(summary, {&c_sCostCode, &c_sBaseAmount, &c_sDeclareBaseAmount});
    // a later row of the same upper-cased code replaces an earlier one
    QMap<QString, QString> costCodes;
    // The map has to be complete before any row is rewritten, because a base amount may name a
    // cost code that stands further down the table.
    for (int i = 0; i < summary.recordCount(); ++i) {
        const KDSRecord row = summary.record(i);
        costCodes.insert(upperCase(row.asString(c_sCostCode)),
                         c_sSummaryDeclareAmount + QString::number(row.id()) + c_sSummaryDeclareAmountEnd);
    }
    setSummaryDeclareBaseAmount(summary, costCodes);
}

// Keys of costCodes must be upper case, or lookups miss them and fall through to the macros.
void setSummaryDeclareBaseAmount(KDSTable summary, QMap<QString, QString> costCodes)
{
    if (summary.isNull())
        return;
    requireFields(summary, {&c_sBaseAmount, &c_sDeclareBaseAmount});
    const MacroCodes macros(summary.schema());
    for (int i = 0; i < summary.recordCount(); ++i) {
        KDSRecord row = summary.record(i);
        // Reads BaseAmount and writes only JL_DeclareBaseAmount, so no row's result depends on the
        // order of the rows, and running it again gives the same texts.
        row.setExpression(c_sDeclareBaseAmount, rewriteBaseAmount(row.expression(c_sBaseAmount), macros, costCodes));
    }
}

} // namespace TKWDeclareUtils
