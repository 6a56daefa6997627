/*
 * Tests the functions that fill the JL_Declare fields of a job model from their plain
 * counterparts, where an operand X becomes DL_X if the macros of a schema, or for some texts a
 * dictionary table, define DL_X. A typical test builds a model with declareJob, adds rows with
 * put, runs one initialiser and compares the rows with expectFields. Data rows name initialisers
 * by a string that tableInit turns into a function. Decisions about bills come from replaceable
 * PlatformHooks, which cleanup resets. Further cases demand that a table lacking a field fails
 * before anything is written and that null handles are ignored.
 */
#include "TKWDeclareUtils.h"
#include "TKWDeclareUtils_p.h"

#include "KDSCustomMacroDefs.h"
#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModelDiff.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "TestModels.h"

#include <QtTest>

#include <functional>

using namespace tkwtest;
using namespace TKWDeclareUtils;

namespace {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// The text up to the first comma of the IIF, with its parenthesis still open. Tests append the two
// remaining arguments and the closing parenthesis, and expect this part back unchanged, spaces
// included.
const QString c_sIIF = QStringLiteral("IIF(~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3");

// The declared macros every rewritten table of the fixture defines. "DL_2" makes a number a declared
// operand, "DL_DL_A" an operand that already carries the prefix, "DL_K*2" a whole expression.
const QStringList &fixtureMacros()
{
    // What is absent matters as much as what is listed: the expected texts rely on C, X, Y and K
    // having no macro of their own. Adding DL_C, for instance, would turn the expected "C+DL_QDL"
    // into "DL_C+DL_QDL".
    static const QStringList codes{QStringLiteral("DL_A"), QStringLiteral("DL_B"), QStringLiteral("DL_2"),
                                   QStringLiteral("DL_QDL"), QStringLiteral("DL_X Y"), QStringLiteral("DL_DL_A"),
                                   QStringLiteral("DL_K*2")};
    return codes;
}

// The schema is passed by value, yet the macros must reach the table in the model: the copy is a
// handle to the same schema, and declareJob relies on that.
void addMacros(KDSTableSchema schema, const QStringList &codes)
{
    KDSCustomMacroDefs macros = schema.customMacroDefs();
    for (const QString &code : codes)
        macros.append().setCode(code);
}

KDSTable table(const KDSModel &model, const QString &fullName)
{
    // A null table has to stop the test here. The initialisers do nothing on a null handle, so a
    // wrong table name would otherwise show up only as puzzling field values.
    const KDSTable found = model.findTable(dbnBusinessDB, fullName);
    if (found.isNull())
        throw KDSException(QStringLiteral("no table ") + fullName);
    return found;
}

// Appends a row; a kind-4 field takes the value as its expression text, "id" sets the record id.
KDSRecord put(KDSTable target, Values values)
{
    // The row is filled first and appended last. The returned handle stays tied to the table, as
    // declarePercent later asks it for its table and its nested period rows.
    KDSRecord row = target.newRecord();
    for (const auto &value : values) {
        const QString name = QString::fromLatin1(value.first);
        // Only the lower-case "id" is caught here. It sets the record's own id, which the summary
        // test needs because rewritten base amounts refer to rows by that id.
        if (name == QLatin1String("id")) {
            row.setID(value.second.toInt());
            continue;
        }
        // The field's kind, not the type of the given value, decides how it is stored. A number
        // given for an expression field would be stored as its text.
        KDSField field = row.field(name);
        if (field.fieldKind() == fkExpression)
            field.setExpression(value.second.toString());
        else
            field.setValue(value.second);
    }
    target.append(row);
    return row;
}

// What a check compares: the expression of a kind-4 field, else the value; "<null>" when no data.
QString shown(const KDSField &field)
{
    // The null test has to come first. A field with a null expression still yields a value when it
    // holds no data: a day-work rate would show 4 instead of "<null>", and a cleared rate could
    // not be told from a set one.
    if (field.dataIsNull())
        return QStringLiteral("<null>");
    return field.fieldKind() == fkExpression ? field.expression() : field.value().toString();
}

// Checks of the form "row.Field=expected" on the table's rows by position.
void expectFields(const KDSTable &target, const QStringList &checks)
{
    // Only the first dot and the first equals sign split a check, so the expected text may contain
    // both. In "0.JL_DeclareQuantity=4" the dot is at 1 and the equals sign at 20, which gives row
    // 0, the 18 characters of the field name, and "4".
    for (const QString &check : checks) {
        const int dot = check.indexOf(QLatin1Char('.'));
        const int equals = check.indexOf(QLatin1Char('='));
        const int row = check.left(dot).toInt();
        const QString field = check.mid(dot + 1, equals - dot - 1);
        const QString actual = shown(target.record(row).field(field));
        // QFAIL returns from this helper only: the failure is recorded, the remaining checks are
        // skipped, and the calling test goes on. All five texts go into the message in a single
        // arg call, so a "%1" inside a field's text is not taken for a place marker.
        if (actual != check.mid(equals + 1))
            QFAIL(qPrintable(QStringLiteral("%1 row %2 field %3: \"%4\", expected \"%5\"")
                                 .arg(target.fullName(), QString::number(row), field, actual, check.mid(equals + 1))));
    }
}

// The job model of the tests with the tables the initialisers work on that it lacks and the
// fixture's macros on every rewritten table; the day-work rate is of the given kind.
KDSModel declareJob(KDSFieldKind dayWorkRateKind = fkExpression)
{
    KDSModel model = jobModel();
    KDSDatabase db = model.getBusinessDB();
    // In these field lists the digit after the type letter is the field kind: f4 is an expression
    // field, f6 one that can have a null expression, and a plain f holds data only.
    addTable(db, ptnCSXMFormulaEstiItem, QStringLiteral("FormulaEstiItemID:i BaseAmount:f4 JL_DeclareBaseAmount:f4"));
    for (const QString &name : {ptnCSXMJL_FormulaActualEstiItemTitle, ptnCSXMJL_FormulaActualEstiItem})
        addTable(db, name, QStringLiteral("ID:i Rate:f Quantity:f JL_DeclareRate:f JL_DeclareQuantity:f"));
    addTable(db, ptnQTXMExtraExpenseDict, QStringLiteral("ID:i Description:s Type:s Report:s JL_IsDeclare:s"));
    const QString rate = dayWorkRateKind == fkExpression ? QStringLiteral("Rate:f4") : QStringLiteral("Rate:f6");
    KDSTable dayWork = addTable(db, ptnDayWorkItem,
        QStringLiteral("DayWorkItemID:i Description:s ") + rate
            + QStringLiteral(" Quantity:f6 JL_DeclareRate:f JL_DeclareQuantity:f JL_ContractRate:f TaxRatio:f MarketRate:f "
                             "MarketPreTaxRate:f JL_DeclareTaxRatio:f JL_DeclareMarketRate:f JL_DeclareMarketPreTaxRate:f"));
    // With this null expression a rate without data reads as 4, while dataIsNull still reports it
    // as null. The day-work test tells the two apart by expecting a contract rate of 4 there and 0
    // for an expression field.
    if (dayWorkRateKind == fkNullExprData)
        dayWork.schema().findFieldSchema(QStringLiteral("Rate")).setNullExpr(QStringLiteral("4"));
    for (const QString &name : {ptnFBFXBQItem, ptnFBFXNormItem, ptnFBFXLMMDetail, ptnCSXMMeasureItem, ptnCSXMNormItem,
                                ptnCSXMLMMDetail, ptnCSXMFormulaEstiItem, ptnOtherItem})
        addMacros(table(model, name).schema(), fixtureMacros());
    // The summary gets one macro only, so a lookup in the wrong schema is visible: A stays A with
    // the summary's macros and becomes DL_A with those of a bill.
    addMacros(table(model, ptnSummary).schema(), {QStringLiteral("DL_QDL")});
    return model;
}

using TableInit = void (*)(KDSTable);

// Data rows carry the initialiser as a string, and this is where it becomes a function. Functions
// that also take an isUpgrade flag do not fit TableInit and are called directly by their tests.
TableInit tableInit(const QString &name)
{
    // The unary plus turns the lambda without captures into a plain function pointer. That entry
    // passes on only the table's model, so the function finds the measure bills by itself and the
    // table under test must carry their real name.
    static const QHash<QString, TableInit> inits{
        {QStringLiteral("FBFXNormItem"), initFBFXNormItemDeclareExpr},
        {QStringLiteral("CSXMNormItem"), initCSXMNormItemDeclareExpr},
        {QStringLiteral("FBFXLMMDetail"), initFBFXLMMDetailDeclareExpr},
        {QStringLiteral("CSXMLMMDetail"), initCSXMLMMDetailDeclareExpr},
        {QStringLiteral("FormulaEsti"), initCSXMFormulaEstiItemDeclareExpr},
        {QStringLiteral("ActualEstiTitle"), initActualEstiItemTitleDeclareValues},
        {QStringLiteral("ActualEsti"), initActualEstiItemDeclareValues},
        {QStringLiteral("OtherItem"), initOtherItemDeclareExpr},
        {QStringLiteral("ExtraExpense"), appendExtraExpenseDeclareRows},
        {QStringLiteral("MeasurePercent"), +[](KDSTable bills) { initMeasureItemDeclarePercent(bills.model()); }},
    };
    // A name that is not in the map gives a null pointer, and calling it would crash the test, so
    // each name used in a data row needs an entry above.
    return inits.value(name);
}

} // namespace

class TestTKWDeclareUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row, failed ones included. The hooks outlive the test functions, and
    // one of them captures a local variable by reference, so it must not stay installed once its
    // test has returned.
    void cleanup() { PlatformHooks::instance().reset(); }

    void operandRewrite_data();
    void operandRewrite();
    void macroRecordChoosesTheSchema();
    void dictionaryVariant();
    void iifVariant();
    void billInitialisers_data();
    void billInitialisers();
    void normItemInitialisers_data();
    void normItemInitialisers();
    void detailInitialisers_data();
    void detailInitialisers();
    void valueInitialisers_data();
    void valueInitialisers();
    void dayWorkItems_data();
    void dayWorkItems();
    void extraExpenseRows();
    void declarePercent_data();
    void declarePercent();
    void summaryBaseAmounts();
    void badTableFailsBeforeAnyChange_data();
    void badTableFailsBeforeAnyChange();
    void nullHandlesDoNothing();
};

// The cases pin down how an expression is cut: parentheses and the signs + - * / separate
// operands, each operand is trimmed, and it gains the prefix only if the macro "DL_" plus operand
// exists exactly as written. Everything else is copied.
void TestTKWDeclareUtils::operandRewrite_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << QStringLiteral("   ") << QString();
    QTest::newRow("one declared operand, spaces") << QStringLiteral(" A ") << QStringLiteral("DL_A");
    QTest::newRow("spaces around a plus go") << QStringLiteral("X + Y") << QStringLiteral("X+Y");
    QTest::newRow("parentheses and a leading minus") << QStringLiteral("-(A + B)*1.5") << QStringLiteral("-(DL_A+DL_B)*1.5");
    // The operands are 2.5, A and 2. The dot does not split, so 2.5 is looked up as a whole and
    // has no macro, while 2 has one.
    QTest::newRow("a number is one operand") << QStringLiteral("2.5*A+2") << QStringLiteral("2.5*DL_A+DL_2");
    // Nothing stands between "()" or "--". Such empty operands stay empty and do not gain a bare
    // prefix.
    QTest::newRow("empty operands") << QStringLiteral("()A--(B)") << QStringLiteral("()DL_A--(DL_B)");
    QTest::newRow("only operators") << QStringLiteral("( - )") << QStringLiteral("(-)");
    // Only the ends of an operand are trimmed. "X Y" matches its macro with the single inner
    // space; "X  Z" keeps both spaces and has no macro.
    QTest::newRow("space inside an operand stays") << QStringLiteral("X Y * X  Z") << QStringLiteral("DL_X Y*X  Z");
    QTest::newRow("tabs and line breaks trim") << QStringLiteral("\tA\r\n/B") << QStringLiteral("DL_A/DL_B");
    // Between the parentheses stands one operand, "A>0,B,C", and no macro has that name, so A, B
    // and C keep their names although A and B are declared. The IIF variant exists for this case.
    QTest::newRow("commas do not split") << QStringLiteral("IIF(A>0,B,C)") << QStringLiteral("IIF(A>0,B,C)");
    // The parentheses of MAX enclose the operand "A,B", which is unknown, while those of Sum
    // enclose A alone, which is declared.
    QTest::newRow("a declared argument between operators") << QStringLiteral("MAX(A,B)+Sum(A)") << QStringLiteral("MAX(A,B)+Sum(DL_A)");
    QTest::newRow("comparison belongs to the operand") << QStringLiteral("A>B") << QStringLiteral("A>B");
    QTest::newRow("reference path") << QStringLiteral("~BQItemID.Quantity * A") << QStringLiteral("~BQItemID.Quantity*DL_A");
    QTest::newRow("macro missing from the schema") << QStringLiteral("C + QDL") << QStringLiteral("C+DL_QDL");
    QTest::newRow("case kept as written") << QStringLiteral("a + A + qdl") << QStringLiteral("a+DL_A+qdl");
    // Text that already has the prefix is looked up like any other: DL_A finds DL_DL_A, DL_B finds
    // nothing. Rewriting a result a second time can therefore change it again.
    QTest::newRow("prefix doubled only by a macro") << QStringLiteral("DL_A + DL_B") << QStringLiteral("DL_DL_A+DL_B");
    // Place markers are ordinary text to the rewrite. Operands put in through successive
    // QString::arg calls would disturb them.
    QTest::newRow("place markers stay as written") << QStringLiteral("%1 + A%2 + %2") << QStringLiteral("%1+A%2+%2");
    // The text is cut at the asterisk before any lookup, so DL_K*2 is not found here. Only the
    // detail initialisers try the whole expression first.
    QTest::newRow("a whole-expression macro is not an operand") << QStringLiteral("K*2") << QStringLiteral("K*DL_2");
}

void TestTKWDeclareUtils::operandRewrite()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    const KDSModel job = declareJob();
    const KDSRecord bill = put(table(job, ptnFBFXBQItem), {{"QuantityExpr", expression}});
    QCOMPARE(getNewDeclareExpr(bill, QStringLiteral("QuantityExpr")), expected);
    // Both entry points must agree: the call above reads the text from the bill's field, this one
    // is handed it. The null macro record means that the bill's own schema supplies the macros.
    QCOMPARE(replaceDeclareOperands(bill, expression, KDSRecord()), expected);
}

void TestTKWDeclareUtils::macroRecordChoosesTheSchema()
{
    const KDSModel job = declareJob();
    const KDSRecord summaryRow = put(table(job, ptnSummary), {{"BaseAmount", QStringLiteral("A+QDL")}});
    const KDSRecord bill = put(table(job, ptnFBFXBQItem), {});
    // the summary defines DL_QDL only, the bills every fixture macro
    QCOMPARE(replaceDeclareOperands(summaryRow, QStringLiteral("A + QDL"), KDSRecord()), QStringLiteral("A+DL_QDL"));
    // With a bill as third argument its schema replaces the row's own one, so A is now declared as
    // well.
    QCOMPARE(replaceDeclareOperands(summaryRow, QStringLiteral("A + QDL"), bill), QStringLiteral("DL_A+DL_QDL"));
    QCOMPARE(getNewDeclareExpr(summaryRow, QStringLiteral("BaseAmount")), QStringLiteral("A+DL_QDL"));
}

void TestTKWDeclareUtils::dictionaryVariant()
{
    const KDSModel job = declareJob();
    const KDSTable dictionary = table(job, ptnQTXMExtraExpenseDict);
    put(dictionary, {{"Description", QStringLiteral("DL_零星工作费")}});
    // a quote in a file's text is compared as a value, never read as part of a condition
    put(dictionary, {{"Description", QStringLiteral("DL_O'Brien")}});
    const KDSRecord item = put(table(job, ptnOtherItem), {});
    const QString expression = QStringLiteral("零星工作费 + A + O'Brien + 暂列金额 + X' or '1'='1");
    // An operand is declared if either source knows it: 零星工作费 and O'Brien come from the
    // dictionary, A from the macros of the item's table. 暂列金额 is in neither and stays.
    QCOMPARE(rewriteDeclareDescriptionExpr(item, expression, dictionary),
             QStringLiteral("DL_零星工作费+DL_A+DL_O'Brien+暂列金额+X' or '1'='1"));
    // A null dictionary is allowed and leaves the macros as the only source, so just A changes.
    QCOMPARE(rewriteDeclareDescriptionExpr(item, expression, KDSTable()),
             QStringLiteral("零星工作费+DL_A+O'Brien+暂列金额+X' or '1'='1"));
}

void TestTKWDeclareUtils::iifVariant()
{
    const KDSModel job = declareJob();
    const KDSRecord detail = put(table(job, ptnCSXMLMMDetail), {});
    QString expression = c_sIIF + QStringLiteral(", A * 2, JL_ContractBudgetBaseQuantity)");
    rewriteQuantityCalcStyleIIFExpr(detail, expression);
    // The text is changed in place and cut at commas. The first piece is kept, " A * 2" becomes
    // "DL_A*DL_2", and the last piece, which ends in the closing parenthesis, has no macro.
    QCOMPARE(expression, c_sIIF + QStringLiteral(",DL_A*DL_2,JL_ContractBudgetBaseQuantity)"));
    QString pieces = QStringLiteral("A,,B , QDL");
    rewriteQuantityCalcStyleIIFExpr(detail, pieces);
    // The first piece stays A even though DL_A exists, because it is taken for the condition. The
    // empty second piece stays empty, and the others are trimmed and rewritten.
    QCOMPARE(pieces, QStringLiteral("A,,DL_B,DL_QDL"));
}

void TestTKWDeclareUtils::billInitialisers_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<bool>("isUpgrade");
    QTest::addColumn<QStringList>("expected");
    // FBFX: rows 0 and 1 hold CZYSGRHJ; row 1's rewrite does not begin with "DL_", so it keeps its own
    const QStringList fbfx{QStringLiteral("0.JL_DeclareQuantityExpr=DL_QDL+DL_2"), QStringLiteral("0.JL_DeclareQuantityPercent=0"),
                           QStringLiteral("1.JL_DeclareQuantityExpr=OLD"), QStringLiteral("1.JL_DeclareQuantityPercent=25"),
                           QStringLiteral("2.JL_DeclareQuantityExpr=<null>"), QStringLiteral("2.JL_DeclareQuantityPercent=0")};
    const QStringList csxm{QStringLiteral("0.JL_DeclareQuantityExpr=DL_QDL+DL_2"), QStringLiteral("1.JL_DeclareQuantityExpr=OLD"),
                           QStringLiteral("2.JL_DeclareQuantityExpr=<null>")};
    QTest::newRow("sub-item bills, conversion") << ptnFBFXBQItem << false << fbfx;
    // An empty list because an upgrade must leave these bills alone; the test then compares the
    // whole model instead of single fields.
    QTest::newRow("sub-item bills, upgrade") << ptnFBFXBQItem << true << QStringList();
    QTest::newRow("measure bills, conversion") << ptnCSXMMeasureItem << false << csxm;
    QTest::newRow("measure bills, upgrade") << ptnCSXMMeasureItem << true << QStringList();
}

void TestTKWDeclareUtils::billInitialisers()
{
    QFETCH(QString, tableName);
    QFETCH(bool, isUpgrade);
    QFETCH(QStringList, expected);
    PlatformHooks::instance().isBQContainsCZYSGRHJ = [](const KDSRecord &bill) {
        return bill.asString(QStringLiteral("Code")).startsWith(QLatin1String("CZ"));
    };
    const KDSModel job = declareJob();
    KDSTable bills = table(job, tableName);
    const bool fbfx = tableName == ptnFBFXBQItem;
    put(bills, {{"Code", QStringLiteral("CZ1")}, {"QuantityExpr", QStringLiteral("QDL + 2")}});
    // "10*B" becomes "10*DL_B", which does not start with the prefix, so OLD must survive. The
    // starting value is needed to tell a kept expression from one that was never written.
    put(bills, {{"Code", QStringLiteral("CZ2")}, {"QuantityExpr", QStringLiteral("10*B")},
                {"JL_DeclareQuantityExpr", QStringLiteral("OLD")}});
    put(bills, {{"Code", QStringLiteral("N3")}});
    // Only the sub-item bills have their percent checked. Row 1 starts with 25 and must keep it,
    // while rows 0 and 2 are given none and must end at 0. Row 2 also receives an expression that
    // could be rewritten, so its null result proves that the hook's answer kept the bill out.
    if (fbfx) {
        bills.record(1).setExpression(QStringLiteral("JL_DeclareQuantityPercent"), QStringLiteral("25"));
        bills.record(2).setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("QDL"));
    }
    // Taken after the rows are filled and before the initialiser runs. firstDifference returns an
    // empty string for equal models, and its text otherwise goes into the failure message.
    const KDSModel before = job.clone();
    if (fbfx)
        initFBFXBQItemDeclareExpr(bills, isUpgrade);
    else
        initCSXMMeasureItemDeclareExpr(bills, isUpgrade);
    if (isUpgrade)
        QCOMPARE(KDSModelDiff::firstDifference(before, job), QString());
    else
        expectFields(bills, expected);
}

void TestTKWDeclareUtils::normItemInitialisers_data()
{
    QTest::addColumn<QString>("initialiser");
    QTest::newRow("sub-item norm items") << QStringLiteral("FBFXNormItem");
    QTest::newRow("measure norm items") << QStringLiteral("CSXMNormItem");
}

void TestTKWDeclareUtils::normItemInitialisers()
{
    QFETCH(QString, initialiser);
    const KDSModel job = declareJob();
    const bool measure = initialiser == QLatin1String("CSXMNormItem");
    KDSTable normItems = table(job, measure ? ptnCSXMNormItem : ptnFBFXNormItem);
    // Row 0 has a plain quantity expression, and its rewrite replaces OLD. Rows 1 and 2 have none,
    // so their declared expression is itself rewritten: "DL_A + C" becomes "DL_DL_A+C", and DL_B
    // stays as there is no DL_DL_B. Row 3 has neither and stays null.
    put(normItems, {{"QuantityExpr", QStringLiteral("A + B")}, {"JL_DeclareQuantityExpr", QStringLiteral("OLD")}});
    put(normItems, {{"JL_DeclareQuantityExpr", QStringLiteral("DL_A + C")}});
    put(normItems, {{"JL_DeclareQuantityExpr", QStringLiteral("DL_B")}});
    put(normItems, {});
    // Remains a null handle for sub-item norm items, which are tested without period rows.
    KDSTable periods;
    if (measure) {
        // Period rows are a table nested in a field of the norm item. They have no plain
        // expression in this test, so their declared one is rewritten where it stands; the empty
        // second row must stay null.
        periods = normItems.record(0).field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
        put(periods, {{"JL_DeclareQuantityExpr", QStringLiteral("A*2")}});
        put(periods, {});
        put(periods, {{"JL_DeclareQuantityExpr", QStringLiteral(" QDL ")}});
    }
    tableInit(initialiser)(normItems);
    expectFields(normItems, {QStringLiteral("0.JL_DeclareQuantityExpr=DL_A+DL_B"), QStringLiteral("1.JL_DeclareQuantityExpr=DL_DL_A+C"),
                             QStringLiteral("2.JL_DeclareQuantityExpr=DL_B"), QStringLiteral("3.JL_DeclareQuantityExpr=<null>")});
    // the period rows take the norm items' macros (their own schema has none)
    if (measure)
        expectFields(periods, {QStringLiteral("0.JL_DeclareQuantityExpr=DL_A*DL_2"), QStringLiteral("1.JL_DeclareQuantityExpr=<null>"),
                               QStringLiteral("2.JL_DeclareQuantityExpr=DL_QDL")});
}

void TestTKWDeclareUtils::detailInitialisers_data()
{
    QTest::addColumn<QString>("initialiser");
    QTest::newRow("sub-item details") << QStringLiteral("FBFXLMMDetail");
    QTest::newRow("measure details") << QStringLiteral("CSXMLMMDetail");
}

void TestTKWDeclareUtils::detailInitialisers()
{
    QFETCH(QString, initialiser);
    const KDSModel job = declareJob();
    KDSTable details = table(job, initialiser == QLatin1String("FBFXLMMDetail") ? ptnFBFXLMMDetail : ptnCSXMLMMDetail);
    const QString iif = c_sIIF + QStringLiteral(", A*2, JL_ContractBudgetBaseQuantity)");
    // Row 0 has a budget side but no market side, and both old values stay: without a market base
    // quantity the row is not touched at all. Row 1 shows the other way round, where the market
    // side is rewritten and only B1 stays.
    put(details, {{"BudgetBaseQuantity", QStringLiteral("A")}, {"JL_DeclareMarketBaseQuantity", QStringLiteral("M0")},
                  {"JL_DeclareBudgetBaseQuantity", QStringLiteral("B0")}});
    put(details, {{"MarketBaseQuantity", QStringLiteral("A")}, {"JL_DeclareBudgetBaseQuantity", QStringLiteral("B1")}});
    // "K*2" as a whole has a macro, which wins over cutting it into operands. The budget side
    // starts with the IIF condition and goes piece by piece; the plain rewrite would miss its A,
    // as commas do not split there.
    put(details, {{"MarketBaseQuantity", QStringLiteral("K*2")}, {"BudgetBaseQuantity", iif}});
    // The leading space makes the lookup of the whole expression fail, so the operands are taken
    // one by one: K has no macro and 2 becomes DL_2.
    put(details, {{"MarketBaseQuantity", QStringLiteral(" K*2")}, {"BudgetBaseQuantity", QStringLiteral("(B)")}});
    tableInit(initialiser)(details);
    expectFields(details, {
        // no market base quantity: the budget side stays too
        QStringLiteral("0.JL_DeclareMarketBaseQuantity=M0"), QStringLiteral("0.JL_DeclareBudgetBaseQuantity=B0"),
        QStringLiteral("1.JL_DeclareMarketBaseQuantity=DL_A"), QStringLiteral("1.JL_DeclareBudgetBaseQuantity=B1"),
        QStringLiteral("2.JL_DeclareMarketBaseQuantity=DL_K*2"),
        QStringLiteral("2.JL_DeclareBudgetBaseQuantity=") + c_sIIF + QStringLiteral(",DL_A*DL_2,JL_ContractBudgetBaseQuantity)"),
        // the whole-expression macro is looked up untrimmed
        QStringLiteral("3.JL_DeclareMarketBaseQuantity=K*DL_2"), QStringLiteral("3.JL_DeclareBudgetBaseQuantity=(DL_B)")});
}

void TestTKWDeclareUtils::valueInitialisers_data()
{
    QTest::addColumn<QString>("initialiser");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<bool>("withDictionary");
    QTest::addColumn<QStringList>("expected");
    // Row 1 has no base amount, so its old declared amount is replaced by null and not kept,
    // unlike in the detail tables.
    QTest::newRow("formula estimate items") << QStringLiteral("FormulaEsti") << ptnCSXMFormulaEstiItem << false
        << QStringList{QStringLiteral("0.JL_DeclareBaseAmount=DL_A+X"), QStringLiteral("1.JL_DeclareBaseAmount=<null>")};
    // Row 1 has neither rate nor quantity; both count as 0 and overwrite the 1 that stood in the
    // declared fields.
    QTest::newRow("actual estimate titles") << QStringLiteral("ActualEstiTitle") << ptnCSXMJL_FormulaActualEstiItemTitle << false
        << QStringList{QStringLiteral("0.JL_DeclareRate=12.5"), QStringLiteral("0.JL_DeclareQuantity=4"),
                       QStringLiteral("1.JL_DeclareRate=0"), QStringLiteral("1.JL_DeclareQuantity=0")};
    QTest::newRow("actual estimate items") << QStringLiteral("ActualEsti") << ptnCSXMJL_FormulaActualEstiItem << false
        << QStringList{QStringLiteral("0.JL_DeclareRate=12.5"), QStringLiteral("0.JL_DeclareQuantity=4")};
    // 计日工 is declared by the dictionary alone and A by a macro, while 暂列金额 is known to neither.
    QTest::newRow("other items with the dictionary") << QStringLiteral("OtherItem") << ptnOtherItem << true
        << QStringList{QStringLiteral("0.JL_DeclareBaseAmount=DL_计日工+DL_A*暂列金额"), QStringLiteral("1.JL_DeclareBaseAmount=<null>")};
    QTest::newRow("other items without one") << QStringLiteral("OtherItem") << ptnOtherItem << false
        << QStringList{QStringLiteral("0.JL_DeclareBaseAmount=计日工+DL_A*暂列金额")};
}

void TestTKWDeclareUtils::valueInitialisers()
{
    QFETCH(QString, initialiser);
    QFETCH(QString, tableName);
    QFETCH(bool, withDictionary);
    QFETCH(QStringList, expected);
    KDSModel job = declareJob();
    // Without the dictionary the table is removed altogether, not just left empty, so the
    // initialiser must also cope with a job that lacks it and fall back on the macros.
    if (withDictionary)
        put(table(job, ptnQTXMExtraExpenseDict), {{"Description", QStringLiteral("DL_计日工")}});
    else
        job.getBusinessDB().removeTable(ptnQTXMExtraExpenseDict);
    KDSTable items = table(job, tableName);
    if (tableName == ptnCSXMFormulaEstiItem) {
        put(items, {{"BaseAmount", QStringLiteral("A + X")}, {"JL_DeclareBaseAmount", QStringLiteral("OLD")}});
        put(items, {{"JL_DeclareBaseAmount", QStringLiteral("OLD")}});
    } else if (tableName == ptnOtherItem) {
        put(items, {{"BaseAmount", QStringLiteral("计日工 + A * 暂列金额")}});
        put(items, {{"JL_DeclareBaseAmount", QStringLiteral("OLD")}});
    } else {
        // The declared rate starts at 1, so the expected 12.5 can only come from copying the rate.
        put(items, {{"Rate", 12.5}, {"Quantity", 4}, {"JL_DeclareRate", 1}});
        put(items, {{"JL_DeclareRate", 1}, {"JL_DeclareQuantity", 1}});
    }
    tableInit(initialiser)(items);
    expectFields(items, expected);
}

void TestTKWDeclareUtils::dayWorkItems_data()
{
    QTest::addColumn<int>("rateKind");
    QTest::addColumn<bool>("isUpgrade");
    QTest::addColumn<QStringList>("expected");
    // row 0: a rate of 12.5; row 1: no rate data (kind 6 reads its null expression, 4); row 2: a formula
    const QStringList both{QStringLiteral("0.JL_DeclareRate=12.5"), QStringLiteral("0.Rate=<null>"),
                           QStringLiteral("0.JL_DeclareQuantity=3"), QStringLiteral("0.Quantity=<null>"),
                           QStringLiteral("0.JL_DeclareTaxRatio=9"), QStringLiteral("0.JL_DeclareMarketRate=20"),
                           QStringLiteral("0.JL_DeclareMarketPreTaxRate=<null>"), QStringLiteral("1.JL_DeclareRate=7"),
                           QStringLiteral("1.Rate=<null>"), QStringLiteral("1.JL_DeclareQuantity=0")};
    // On an upgrade the contract rate is not taken from the rate and keeps the 99 set beforehand.
    const QStringList kept{QStringLiteral("0.JL_ContractRate=99"), QStringLiteral("1.JL_ContractRate=99")};
    // Data moves from the plain fields to the declared ones, and the plain ones are emptied. Row 1
    // has no rate, so its declared rate stays 7, yet the contract rate takes what the empty field
    // reads as, here 0. Row 2's formula 12*1.5 arrives as its result, 18.
    QTest::newRow("expression rate, conversion") << int(fkExpression) << false
        << both + QStringList{QStringLiteral("0.JL_ContractRate=12.5"), QStringLiteral("1.JL_ContractRate=0"),
                              QStringLiteral("2.JL_DeclareRate=18"), QStringLiteral("2.JL_ContractRate=18"),
                              QStringLiteral("2.Rate=<null>")};
    QTest::newRow("expression rate, upgrade") << int(fkExpression) << true
        << both + kept + QStringList{QStringLiteral("2.JL_DeclareRate=18"), QStringLiteral("2.JL_ContractRate=99")};
    // Only row 1 differs from the expression case: the empty rate reads as its null expression, so
    // the contract rate becomes 4 while the declared rate still stays 7.
    QTest::newRow("null-expression rate, conversion") << int(fkNullExprData) << false
        << both + QStringList{QStringLiteral("0.JL_ContractRate=12.5"), QStringLiteral("1.JL_ContractRate=4")};
    QTest::newRow("null-expression rate, upgrade") << int(fkNullExprData) << true << both + kept;
}

void TestTKWDeclareUtils::dayWorkItems()
{
    QFETCH(int, rateKind);
    QFETCH(bool, isUpgrade);
    QFETCH(QStringList, expected);
    const KDSModel job = declareJob(KDSFieldKind(rateKind));
    KDSTable items = table(job, ptnDayWorkItem);
    // An expression field needs the rate as text, a data field as a number. The declared pre-tax
    // market rate starts at 5 while its source is empty, and the expected null shows that an empty
    // source is copied too.
    put(items, {{"Rate", rateKind == fkExpression ? QVariant(QStringLiteral("12.5")) : QVariant(12.5)}, {"Quantity", 3},
                {"JL_ContractRate", 99}, {"TaxRatio", 9}, {"MarketRate", 20}, {"JL_DeclareMarketPreTaxRate", 5}});
    put(items, {{"JL_ContractRate", 99}, {"JL_DeclareRate", 7}});
    // The formula row exists for the expression kind only, so the expectations for the other kind
    // must not mention row 2.
    if (rateKind == fkExpression)
        put(items, {{"Rate", QStringLiteral("12*1.5")}, {"JL_ContractRate", 99}});
    initDayWorkItemDeclareValues(items, isUpgrade);
    expectFields(items, expected);
}

void TestTKWDeclareUtils::extraExpenseRows()
{
    const KDSModel job = declareJob();
    KDSTable dictionary = table(job, ptnQTXMExtraExpenseDict);
    put(dictionary, {{"Description", QStringLiteral("existing")}, {"Type", QStringLiteral("1")}});
    appendExtraExpenseDeclareRows(dictionary);
    // One existing row plus six appended ones. The existing row stays first and its empty Report
    // field is not filled in.
    QCOMPARE(dictionary.recordCount(), 7);
    const QStringList descriptions{QStringLiteral("DL_零星工作费"), QStringLiteral("DL_暂列金额"), QStringLiteral("DL_专业工程暂估价"),
                                   QStringLiteral("DL_计日工"), QStringLiteral("DL_索赔与现场签证"), QStringLiteral("DL_总承包服务费")};
    const QStringList types{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("3"),
                            QStringLiteral("6"), QStringLiteral("7")};
    QCOMPARE(dictionary.record(0).asString(QStringLiteral("Description")), QStringLiteral("existing"));
    QVERIFY(dictionary.record(0).isNull(QStringLiteral("Report")));
    for (int i = 0; i < 6; ++i) {
        // The offset of one skips the row that was there before; the new rows must follow in
        // exactly the listed order.
        const KDSRecord row = dictionary.record(i + 1);
        QCOMPARE(row.asString(QStringLiteral("Description")), descriptions.at(i));
        QCOMPARE(row.asString(QStringLiteral("Type")), types.at(i));
        QCOMPARE(row.asString(QStringLiteral("Report")), QStringLiteral("False"));
        QCOMPARE(row.asString(QStringLiteral("JL_IsDeclare")), QStringLiteral("True"));
    }
    appendExtraExpenseDeclareRows(dictionary); // the rows are not looked for: six more
    QCOMPARE(dictionary.recordCount(), 13);
    QCOMPARE(dictionary.record(12).asString(QStringLiteral("Description")), descriptions.last());
}

void TestTKWDeclareUtils::declarePercent_data()
{
    QTest::addColumn<int>("calcStyle");
    QTest::addColumn<bool>("quantifiable");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("contract");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QVariant>("percentBefore");
    QTest::addColumn<QString>("declarePercent");
    QTest::addColumn<QString>("completion");
    QTest::addColumn<bool>("periodsRecomputed");
    // the bill declares 30 and has a completion of 0 unless said otherwise
    QTest::newRow("percent mode") << 3 << true << QString() << 120.0 << 50.0 << QVariant() << "25" << "0" << true;
    // 30 of 120 gives 25. A percent of 0 counts as not set and is computed, and because the
    // quantity equals the declared 30 the completion is set to null. In the row above, the
    // quantity of 50 differs and the completion stays 0.
    QTest::newRow("quantity equals declared: completion nulled") << 3 << true << QString() << 120.0 << 30.0 << QVariant(0.0)
                                                                  << "25" << "<null>" << true;
    // With a contract quantity of 0 there is nothing to divide by, so the bill and its period rows
    // stay as they are.
    QTest::newRow("zero contract quantity keeps the percent") << 3 << true << QString() << 0.0 << 30.0 << QVariant(0.0)
                                                             << "0" << "0" << false;
    // A percent other than 0 ends the work on this bill: the completion keeps its 0 although the
    // quantities are equal, and the period rows are not computed either.
    QTest::newRow("a set percent is kept") << 3 << true << QString() << 120.0 << 30.0 << QVariant(40.0) << "40" << "0" << false;
    QTest::newRow("not percent mode") << 1 << true << QString() << 120.0 << 30.0 << QVariant() << "<null>" << "0" << false;
    QTest::newRow("not quantifiable") << 3 << false << QString() << 120.0 << 30.0 << QVariant() << "<null>" << "0" << false;
    QTest::newRow("special bill") << 3 << true << QStringLiteral("SP") << 120.0 << 30.0 << QVariant() << "<null>" << "0" << false;
    // The second hook overrides the first: a special bill is normally passed over, but one for
    // which isBQContainsCZYSGRHJ holds is computed like an ordinary bill.
    QTest::newRow("special bill with CZYSGRHJ") << 3 << true << QStringLiteral("SPCZ") << 120.0 << 30.0 << QVariant() << "25"
                                                << "<null>" << true;
}

void TestTKWDeclareUtils::declarePercent()
{
    QFETCH(int, calcStyle);
    QFETCH(bool, quantifiable);
    QFETCH(QString, code);
    QFETCH(double, contract);
    QFETCH(double, quantity);
    QFETCH(QVariant, percentBefore);
    QFETCH(QString, declarePercent);
    QFETCH(QString, completion);
    QFETCH(bool, periodsRecomputed);
    bool indexHanded = false;
    // The hook also records whether it was handed an index on MeasureItemID. The capture by
    // reference is valid only while this test function runs.
    PlatformHooks::instance().isSpecialBillItem = [&indexHanded](const KDSRecord &bill, const KDSIndexFile &index) {
        indexHanded = !index.isNull() && index.fieldName() == QLatin1String("MeasureItemID");
        return bill.asString(QStringLiteral("Code")).startsWith(QLatin1String("SP"));
    };
    PlatformHooks::instance().isBQContainsCZYSGRHJ = [](const KDSRecord &bill) {
        return bill.asString(QStringLiteral("Code")).endsWith(QLatin1String("CZ"));
    };
    const KDSModel job = declareJob();
    KDSRecord bill = put(table(job, ptnCSXMMeasureItem),
                         {{"Code", code}, {"JL_QuantityCalcStyleID", calcStyle}, {"IsQuantifiableBill", quantifiable},
                          {"JL_ContractQuantity", contract}, {"JL_DeclareQuantity", 30}, {"Quantity", quantity},
                          {"JL_Percent", 0}, {"JL_DeclarePercent", percentBefore}});
    KDSTable periods = bill.field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    // The first period row takes its percent from the bill's contract quantity: 60 of 120 gives
    // 50. Its quantity equals the declared one, so its completion becomes null as on the bill.
    put(periods, {{"JL_DeclareQuantity", 60}, {"Quantity", 60}, {"JL_Percent", 0}});
    // already at its percent: the actual percent is not rewritten
    put(periods, {{"JL_DeclareQuantity", 60}, {"Quantity", 1}, {"JL_Percent", 0}, {"JL_DeclarePercent", 50}, {"JL_ActualPercent", 7}});
    initMeasureItemDeclarePercent(job);
    // The index is demanded only for bills in percent mode that are quantifiable. For the others
    // the condition is already true, so the test does not fix whether the hook is asked about
    // them.
    QVERIFY(calcStyle != 3 || !quantifiable || indexHanded);
    expectFields(bill.table(), {QStringLiteral("0.JL_DeclarePercent=") + declarePercent, QStringLiteral("0.JL_Percent=") + completion});
    // The second period row already has a percent of 50, so its actual percent of 7 must survive,
    // and its quantity of 1 differs from 60, so its completion stays 0. If the bill itself was
    // passed over, the first row keeps its nulls.
    if (periodsRecomputed)
        expectFields(periods, {QStringLiteral("0.JL_DeclarePercent=50"), QStringLiteral("0.JL_ActualPercent=50"),
                               QStringLiteral("0.JL_Percent=<null>"), QStringLiteral("1.JL_ActualPercent=7"),
                               QStringLiteral("1.JL_Percent=0")});
    else
        expectFields(periods, {QStringLiteral("0.JL_DeclarePercent=<null>"), QStringLiteral("0.JL_ActualPercent=<null>"),
                               QStringLiteral("0.JL_Percent=0")});
}

void TestTKWDeclareUtils::summaryBaseAmounts()
{
    const KDSModel job = declareJob();
    KDSTable summary = table(job, ptnSummary);
    put(summary, {{"id", 1}, {"CostCode", QStringLiteral("a")}, {"BaseAmount", QStringLiteral("QDL")}});
    // A matches the cost codes of rows 1 and 3, as case is ignored, and the later one wins; b
    // matches this very row. The result refers to id 3, then to id 2 times 2.
    put(summary, {{"id", 2}, {"CostCode", QStringLiteral("B")}, {"BaseAmount", QStringLiteral("A + b*2")}});
    // Lower-case qdl finds neither the macro, which is matched with its case, nor a cost code, and
    // stays. "%1" is the cost code of row 5.
    put(summary, {{"id", 3}, {"CostCode", QStringLiteral("A")}, {"BaseAmount", QStringLiteral("qdl + %1")}});
    // This row has no cost code, so no other row can refer to it, but its own amount is still
    // rewritten and replaces OLD.
    put(summary, {{"id", 4}, {"BaseAmount", QStringLiteral("-( a )")}, {"JL_DeclareBaseAmount", QStringLiteral("OLD")}});
    put(summary, {{"id", 5}, {"CostCode", QStringLiteral("%1")}, {"BaseAmount", QStringLiteral("%1*B")}});
    put(summary, {{"id", 6}, {"CostCode", QStringLiteral("E")}});
    initSummaryDeclareBaseAmount(job);
    // The reference that takes the place of a cost code, with the id of the matching record filled
    // in. The ids are those given to put, not the row positions used in the checks below.
    const QString amount = QStringLiteral("Summary.JL_DeclareAmount[SummaryID=%1].Sum");
    expectFields(summary, {
        // a macro is matched as written, a cost code ignoring case (the later "A" replaces "a"), and
        // a code that looks like a place marker is just a code
        QStringLiteral("0.JL_DeclareBaseAmount=DL_QDL"),
        QStringLiteral("1.JL_DeclareBaseAmount=") + amount.arg(3) + QLatin1Char('+') + amount.arg(2) + QStringLiteral("*2"),
        QStringLiteral("2.JL_DeclareBaseAmount=qdl+") + amount.arg(5),
        QStringLiteral("3.JL_DeclareBaseAmount=-(") + amount.arg(3) + QLatin1Char(')'),
        QStringLiteral("4.JL_DeclareBaseAmount=") + amount.arg(5) + QLatin1Char('*') + amount.arg(2),
        QStringLiteral("5.JL_DeclareBaseAmount=<null>")});
}

void TestTKWDeclareUtils::badTableFailsBeforeAnyChange_data()
{
    QTest::addColumn<QString>("initialiser");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("periodFields");
    QTest::addColumn<QString>("missing");
    QTest::newRow("norm items without a declared expression") << QStringLiteral("FBFXNormItem") << QStringLiteral("Bad")
        << QStringLiteral("ID:i QuantityExpr:f4") << QString() << QStringLiteral("JL_DeclareQuantityExpr");
    // The outer table is complete and only the nested period table lacks the field, so the check
    // has to reach into nested schemas too.
    QTest::newRow("period rows without a declared expression") << QStringLiteral("CSXMNormItem") << QStringLiteral("Bad")
        << QStringLiteral("ID:i QuantityExpr:f4 JL_DeclareQuantityExpr:f4") << QStringLiteral("ID:i Quantity:f")
        << QStringLiteral("JL_DeclareQuantityExpr");
    QTest::newRow("details without a declared budget side") << QStringLiteral("CSXMLMMDetail") << QStringLiteral("Bad")
        << QStringLiteral("ID:i MarketBaseQuantity:f4 BudgetBaseQuantity:f4 JL_DeclareMarketBaseQuantity:f4") << QString()
        << QStringLiteral("JL_DeclareBudgetBaseQuantity");
    QTest::newRow("dictionary without JL_IsDeclare") << QStringLiteral("ExtraExpense") << QStringLiteral("Bad")
        << QStringLiteral("ID:i Description:s Type:s Report:s") << QString() << QStringLiteral("JL_IsDeclare");
    // every bill qualifies (style 3, contract 3): a late failure would leave the first ones changed
    QTest::newRow("measure period rows without an actual percent") << QStringLiteral("MeasurePercent") << ptnCSXMMeasureItem
        << QStringLiteral("ID:i JL_QuantityCalcStyleID:i JL_DeclarePercent:f JL_DeclareQuantity:f JL_ContractQuantity:f "
                          "JL_Percent:f Quantity:f")
        << QStringLiteral("ID:i JL_DeclareQuantity:f JL_DeclarePercent:f JL_Percent:f Quantity:f")
        << QStringLiteral("JL_ActualPercent");
}

void TestTKWDeclareUtils::badTableFailsBeforeAnyChange()
{
    QFETCH(QString, initialiser);
    QFETCH(QString, tableName);
    QFETCH(QString, fields);
    QFETCH(QString, periodFields);
    QFETCH(QString, missing);
    KDSModel model = KDSModel::create();
    // The measure percent initialiser looks up its table by name through the model, so its data
    // row uses the real table name. The other initialisers take the table itself, and "Bad" is
    // enough.
    KDSTable bad = addTable(model.addDatabase(dbnBusinessDB), tableName, fields);
    if (!periodFields.isEmpty())
        addNestedTable(bad.schema(), QStringLiteral("JL_CalcPeriodDataDetail"), periodFields);
    // With these macros the "A+B" put into the rows could really be rewritten, so a write made
    // before the failure would be visible in the comparison.
    addMacros(bad.schema(), fixtureMacros());
    for (int i = 0; i < 3; ++i) {
        KDSRecord row = bad.newRecord();
        // Starts at 1 because field 0 is the ID in each of the field lists.
        for (int f = 1; f < row.fieldCount(); ++f) {
            KDSField field = row.fields(f);
            // Each kind of field gets content an initialiser would act on. A nested table receives
            // one row, for which its field list must contain Quantity. Percent fields stay empty
            // because a bill with a percent already set would be passed over, and the failure
            // would not be reached.
            if (field.fieldKind() == fkExpression)
                field.setExpression(QStringLiteral("A+B"));
            else if (field.fieldKind() == fkTable)
                put(field.asTable(), {{"Quantity", 1}});
            else if (field.dataType() == dtString)
                field.setAsString(QStringLiteral("A"));
            else if (!field.name().contains(QLatin1String("Percent"))) // percentages stay unset
                field.setAsInteger(3);
        }
        bad.append(row);
    }
    const KDSModel before = model.clone();
    try {
        tableInit(initialiser)(bad);
        QFAIL("no exception");
    } catch (const KDSException &e) {
        // The message must name the absent field, which also rules out a KDSException raised for
        // some other reason.
        QVERIFY2(e.getMessage().contains(missing), qPrintable(e.getMessage()));
    }
    // Comparing the whole model shows that the fields are checked before the first write: none of
    // the three rows may differ, nor anything else.
    QCOMPARE(KDSModelDiff::firstDifference(before, model), QString());
}

void TestTKWDeclareUtils::nullHandlesDoNothing()
{
    // Each function here is called on a null table and must simply return; an exception would fail
    // the test.
    for (TableInit init : {initFBFXNormItemDeclareExpr, initCSXMNormItemDeclareExpr, initFBFXLMMDetailDeclareExpr,
                           initCSXMLMMDetailDeclareExpr, initCSXMFormulaEstiItemDeclareExpr, initActualEstiItemTitleDeclareValues,
                           initActualEstiItemDeclareValues, appendExtraExpenseDeclareRows, initOtherItemDeclareExpr})
        init(KDSTable());
    for (bool isUpgrade : {false, true}) {
        initFBFXBQItemDeclareExpr(KDSTable(), isUpgrade);
        initCSXMMeasureItemDeclareExpr(KDSTable(), isUpgrade);
        initDayWorkItemDeclareValues(KDSTable(), isUpgrade);
    }
    initMeasureItemDeclarePercent(KDSModel());
    initSummaryDeclareBaseAmount(KDSModel());
    setSummaryDeclareBaseAmount(KDSTable(), {});
    // a job without the tables is left as it was
    KDSModel job = KDSModel::create();
    // The database exists but is empty, which is a different path from the null model above: the
    // lookup of the tables finds nothing, and no table may be created either.
    job.addDatabase(dbnBusinessDB);
    const KDSModel before = job.clone();
    initMeasureItemDeclarePercent(job);
    initSummaryDeclareBaseAmount(job);
    QCOMPARE(KDSModelDiff::firstDifference(before, job), QString());
    // The field names are compared with literals, so changing one of these constants is noticed
    // here.
    QCOMPARE(pfnJL_DeclareTaxRatio, QStringLiteral("JL_DeclareTaxRatio"));
    QCOMPARE(pfnJL_DeclareMarketRate, QStringLiteral("JL_DeclareMarketRate"));
    QCOMPARE(pfnJL_DeclareMarketPreTaxRate, QStringLiteral("JL_DeclareMarketPreTaxRate"));
}

// The GUI-less main needs no display. The moc output has to be included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTKWDeclareUtils)
#include "tst_tkwdeclareutils.moc"
