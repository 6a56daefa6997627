// What the declare initialisers cost on a whole job, as a conversion runs them and then the
// percentages and summary steps of the job upgrade: every initialiser on every table of a job of
// 10^3, 10^4 and 10^5 sub-item bills (two norm items each, three details per norm item), a tenth as
// many measure bills (period rows, two norm items with period rows, details), formula estimate, day-
// work and other items in proportion, a 30-row summary and 200 macros on each table. Each size runs
// in a fresh process: the first run there is what a user meets; a second run on a new copy of the job
// shows the warm figure. The reference is a read-only walk that fetches the same source expressions.

#include "KDSCustomMacroDefs.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "TKWDeclareUtils_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

namespace {

using namespace TKWDeclareUtils;

// Macros per table, on top of the two that addTable adds by name; they give the initialisers a
// realistic number of codes to search.
const int c_macros = 200;

// Describes one column. The name is a bare pointer, so it has to outlive the schema's
// construction; string literals do.
struct Field
{
    const char *name;
    KDSDataType type;
    KDSFieldKind kind;
};

// Shorthands for the column lists below. key() stands for any integer column, links and style
// codes included; only its place at the head of a list makes a column the primary key.
Field key(const char *name) { return {name, dtInteger, fkData}; }
Field expr(const char *name) { return {name, dtFloat, fkExpression}; }
Field num(const char *name) { return {name, dtFloat, fkData}; }
Field text(const char *name) { return {name, dtString, fkData}; }

// The first field becomes the primary key, so the order of the list matters and the list must not
// be empty.
KDSTableSchema schemaOf(std::initializer_list<Field> fields)
{
    KDSTableSchema schema = KDSTableSchema::create();
    for (const Field &field : fields)
        schema.addField(QLatin1String(field.name), field.type, field.kind);
    schema.setPrimaryKey(QLatin1String(fields.begin()->name));
    return schema;
}

// Creates a table with the given columns and, unless macros is false, 202 macro codes in its
// schema.
KDSTable addTable(KDSDatabase db, const QString &fullName, std::initializer_list<Field> fields, bool macros = true)
{
    KDSTableSchema schema = schemaOf(fields);
    if (macros) {
        KDSCustomMacroDefs defs = schema.customMacroDefs();
        for (int i = 0; i < c_macros; ++i)
            defs.append().setCode(QStringLiteral("DL_M%1").arg(i));
        // The source expressions use QDL and A, and the check in main expects them to come out as
        // DL_QDL and DL_A. The numbered codes do the same for M7 and M3.
        defs.append().setCode(QStringLiteral("DL_QDL"));
        defs.append().setCode(QStringLiteral("DL_A"));
    }
    // A name such as "X:Y" is split into "X" and "Y". Without a colon indexOf gives -1, so the
    // first part is empty and mid(0) returns the whole name.
    const int colon = fullName.indexOf(QLatin1Char(':'));
    return db.addTable(schema, colon < 0 ? QString() : fullName.left(colon), fullName.mid(colon + 1), 0);
}

// Adds the nested period table to a schema already in use by its table; again the first field is
// the key. Call it before the first row is added, since the rows fill this nested table as soon as
// they exist.
void addPeriods(KDSTableSchema schema, std::initializer_list<Field> fields)
{
    KDSTableSchema nested = schema.addField(QStringLiteral("JL_CalcPeriodDataDetail"), dtTable, fkTable).nestedSchema();
    for (const Field &field : fields)
        nested.addField(QLatin1String(field.name), field.type, field.kind);
    nested.setPrimaryKey(QLatin1String(fields.begin()->name));
}

// Puts the row into the table first and returns it for filling; the record is a handle, so values
// set afterwards reach the stored row.
KDSRecord append(KDSTable table)
{
    KDSRecord row = table.newRecord();
    table.append(row);
    return row;
}

// The most involved source expression of the job: a two-step reference path, a comparison, the
// macro A and a plain field name in one text, so that rewriting it takes more than replacing a
// single code.
const QString c_sIIF = QStringLiteral("IIF(~NormItemID.~MeasureItemID.JL_QuantityCalcStyleID = 3, A*2, JL_ContractBudgetBaseQuantity)");

// Builds a new model on each call, with the declare expressions still empty, so every timed run
// starts from the same state. For 1000 bills that is 2000 norm items and 6000 details, 100 measure
// bills with 200 norm items and 600 details, 100 formula rows and 10 rows in each of the other
// proportional tables.
KDSModel job(int bills)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSTable fbfxBills = addTable(db, ptnFBFXBQItem, {key("BQItemID"), text("Code"), expr("QuantityExpr"),
                                                      expr("JL_DeclareQuantityExpr"), expr("JL_DeclareQuantityPercent")});
    KDSTable fbfxNorms = addTable(db, ptnFBFXNormItem, {key("NormItemID"), key("BQItemID"), expr("QuantityExpr"),
                                                        expr("JL_DeclareQuantityExpr")});
    // Norm items point to their bill through this field; the index is declared while the table is
    // still empty.
    fbfxNorms.schema().addIndexField(QStringLiteral("BQItemID"));
    // A named initializer_list keeps its array alive as long as the variable, so both detail
    // tables can be built from it.
    const std::initializer_list<Field> details{key("LMMDetailID"), key("NormItemID"), expr("MarketBaseQuantity"),
                                               expr("BudgetBaseQuantity"), expr("JL_DeclareMarketBaseQuantity"),
                                               expr("JL_DeclareBudgetBaseQuantity")};
    KDSTable fbfxDetails = addTable(db, ptnFBFXLMMDetail, details);
    KDSTable measures = addTable(db, ptnCSXMMeasureItem,
        {key("MeasureItemID"), text("Code"), expr("QuantityExpr"), expr("JL_DeclareQuantityExpr"), num("Quantity"),
         num("JL_ContractQuantity"), num("JL_DeclareQuantity"), num("JL_Percent"), num("JL_DeclarePercent"),
         key("JL_QuantityCalcStyleID")});
    addPeriods(measures.schema(), {key("ID"), num("JL_DeclareQuantity"), num("JL_DeclarePercent"), num("JL_ActualPercent"),
                                   num("JL_Percent"), num("Quantity")});
    KDSTable csxmNorms = addTable(db, ptnCSXMNormItem, {key("NormItemID"), key("MeasureItemID"), expr("QuantityExpr"),
                                                        expr("JL_DeclareQuantityExpr")});
    csxmNorms.schema().addIndexField(QStringLiteral("MeasureItemID"));
    // Here the declared quantity is a text column, not an expression column as in the norm item
    // itself, so the period rows are filled with setValue.
    addPeriods(csxmNorms.schema(), {key("ID"), text("JL_DeclareQuantityExpr")});
    KDSTable csxmDetails = addTable(db, ptnCSXMLMMDetail, details);
    KDSTable formula = addTable(db, ptnCSXMFormulaEstiItem, {key("ID"), expr("BaseAmount"), expr("JL_DeclareBaseAmount")});
    const std::initializer_list<Field> actual{key("ID"), num("Rate"), num("Quantity"), num("JL_DeclareRate"),
                                              num("JL_DeclareQuantity")};
    KDSTable actualTitles = addTable(db, ptnCSXMJL_FormulaActualEstiItemTitle, actual, false);
    KDSTable actualItems = addTable(db, ptnCSXMJL_FormulaActualEstiItem, actual, false);
    KDSTable dictionary = addTable(db, ptnQTXMExtraExpenseDict,
                                   {key("ID"), text("Description"), text("Type"), text("Report"), text("JL_IsDeclare")}, false);
    KDSTable others = addTable(db, ptnOtherItem, {key("OtherItemID"), expr("BaseAmount"), expr("JL_DeclareBaseAmount")});
    // Quantity is spelled out because none of the shorthands gives its field kind.
    KDSTable dayWork = addTable(db, ptnDayWorkItem,
        {key("DayWorkItemID"), expr("Rate"), {"Quantity", dtFloat, fkNullExprData}, num("JL_DeclareRate"),
         num("JL_DeclareQuantity"), num("JL_ContractRate"), num("TaxRatio"), num("JL_DeclareTaxRatio"), num("MarketRate"),
         num("JL_DeclareMarketRate")}, false);
    KDSTable summary = addTable(db, ptnSummary, {key("SummaryID"), text("CostCode"), expr("BaseAmount"),
                                                 expr("JL_DeclareBaseAmount")});

    // Parents come before children throughout, because each child row stores its parent's id.
    for (int b = 0; b < bills; ++b) {
        KDSRecord bill = append(fbfxBills);
        // Bills 0, 10, 20 and so on get the code that the hook set in main looks for, so a tenth
        // of the bills answer true to it.
        bill.setValue(QStringLiteral("Code"), b % 10 == 0 ? QStringLiteral("CZ") : QStringLiteral("B"));
        bill.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("QDL * 2 + M7"));
        for (int n = 0; n < 2; ++n) {
            KDSRecord norm = append(fbfxNorms);
            norm.setValue(QStringLiteral("BQItemID"), bill.id());
            norm.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("QDL*0.5 + A"));
            for (int d = 0; d < 3; ++d) {
                KDSRecord detail = append(fbfxDetails);
                detail.setValue(QStringLiteral("NormItemID"), norm.id());
                detail.setExpression(QStringLiteral("MarketBaseQuantity"), QStringLiteral("A*2"));
                detail.setExpression(QStringLiteral("BudgetBaseQuantity"), c_sIIF);
            }
        }
    }
    // Integer division: 1000 bills give 100 measure bills, fewer than 10 give none.
    for (int m = 0; m < bills / 10; ++m) {
        KDSRecord bill = append(measures);
        bill.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("QDL"));
        bill.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 3);
        // The figures agree with each other: the two periods below hold 15 each, which makes the
        // 30 declared here, a quarter of the contract's 120. JL_DeclarePercent is left unset.
        bill.setValue(QStringLiteral("JL_ContractQuantity"), 120.0);
        bill.setValue(QStringLiteral("JL_DeclareQuantity"), 30.0);
        bill.setValue(QStringLiteral("Quantity"), 30.0);
        bill.setValue(QStringLiteral("JL_Percent"), 0.0);
        const KDSTable periods = bill.field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
        for (int p = 0; p < 2; ++p)
            append(periods).setValue(QStringLiteral("JL_DeclareQuantity"), 15.0);
        for (int n = 0; n < 2; ++n) {
            KDSRecord norm = append(csxmNorms);
            norm.setValue(QStringLiteral("MeasureItemID"), bill.id());
            norm.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("A + M3"));
            const KDSTable normPeriods = norm.field(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
            for (int p = 0; p < 2; ++p)
                append(normPeriods).setValue(QStringLiteral("JL_DeclareQuantityExpr"), QStringLiteral("QDL/2"));
            for (int d = 0; d < 3; ++d) {
                KDSRecord detail = append(csxmDetails);
                detail.setValue(QStringLiteral("NormItemID"), norm.id());
                detail.setExpression(QStringLiteral("MarketBaseQuantity"), QStringLiteral("A"));
                detail.setExpression(QStringLiteral("BudgetBaseQuantity"), QStringLiteral("A*3"));
            }
        }
        append(formula).setExpression(QStringLiteral("BaseAmount"), QStringLiteral("QDL + A"));
    }
    // At least one row however small the job; 1000 bills give 10 and 100000 give 1000.
    for (int i = 0; i < qMax(1, bills / 100); ++i) {
        // The list holds copies of the handles, yet the rows land in the two tables themselves.
        for (const KDSTable &t : {actualTitles, actualItems}) {
            KDSRecord row = append(t);
            row.setValue(QStringLiteral("Rate"), 2.5);
            row.setValue(QStringLiteral("Quantity"), 4.0);
        }
        // Names outside ASCII stand next to a macro, so the rewriting has to tell them apart; of
        // the three only A has a code among the macros added above.
        append(others).setExpression(QStringLiteral("BaseAmount"), QStringLiteral("计日工 + 暂列金额 + A"));
        KDSRecord day = append(dayWork);
        day.setExpression(QStringLiteral("Rate"), QStringLiteral("12.5"));
        day.setValue(QStringLiteral("Quantity"), 3.0);
        day.setValue(QStringLiteral("TaxRatio"), 9.0);
    }
    for (int i = 0; i < 10; ++i)
        append(dictionary).setValue(QStringLiteral("Description"), QStringLiteral("Extra %1").arg(i));
    // The summary keeps its 30 rows at every size. Each row refers to the one before and to the
    // first: row 0 is "QDL", row 1 "C0 + c0*2", row 5 "C4 + c0*2". The small c differs in case
    // from the stored cost code.
    for (int i = 0; i < 30; ++i) {
        KDSRecord row = append(summary);
        row.setValue(QStringLiteral("CostCode"), QStringLiteral("C%1").arg(i));
        row.setExpression(QStringLiteral("BaseAmount"), i == 0 ? QStringLiteral("QDL") : QStringLiteral("C%1 + c0*2").arg(i - 1));
    }
    return model;
}

KDSTable table(const KDSModel &model, const QString &name)
{
    return model.findTable(dbnBusinessDB, name);
}

// What the conversion's first phase and the upgrade's own steps run, in their order.
void initialiseAll(const KDSModel &model)
{
    // Keep this order in step with the conversion, or the figures no longer describe what it runs.
    initFBFXBQItemDeclareExpr(table(model, ptnFBFXBQItem), false);
    initFBFXNormItemDeclareExpr(table(model, ptnFBFXNormItem));
    initFBFXLMMDetailDeclareExpr(table(model, ptnFBFXLMMDetail));
    initCSXMMeasureItemDeclareExpr(table(model, ptnCSXMMeasureItem), false);
    initCSXMNormItemDeclareExpr(table(model, ptnCSXMNormItem));
    initCSXMFormulaEstiItemDeclareExpr(table(model, ptnCSXMFormulaEstiItem));
    initCSXMLMMDetailDeclareExpr(table(model, ptnCSXMLMMDetail));
    initActualEstiItemTitleDeclareValues(table(model, ptnCSXMJL_FormulaActualEstiItemTitle));
    initActualEstiItemDeclareValues(table(model, ptnCSXMJL_FormulaActualEstiItem));
    appendExtraExpenseDeclareRows(table(model, ptnQTXMExtraExpenseDict));
    initOtherItemDeclareExpr(table(model, ptnOtherItem));
    initDayWorkItemDeclareValues(table(model, ptnDayWorkItem), false);
    // These two take the whole model instead of one table and follow all the table steps.
    initMeasureItemDeclarePercent(model);
    initSummaryDeclareBaseAmount(model);
}

// The reference: the same tables walked once, each source expression fetched, nothing written.
qint64 readAll(const KDSModel &model)
{
    // The summed length gives the fetched texts a use; main also takes a total of 0 as a sign that
    // the job was empty.
    qint64 length = 0;
    const QString fields[] = {QStringLiteral("QuantityExpr"), QStringLiteral("MarketBaseQuantity"),
                              QStringLiteral("BudgetBaseQuantity"), QStringLiteral("BaseAmount")};
    const KDSDatabase db = model.getBusinessDB();
    for (int t = 0; t < db.tableCount(); ++t) {
        const KDSTable each = db.table(t);
        for (const QString &name : fields) {
            // Tested once per table, not per row, so tables without the column, such as the
            // day-work items, cost almost nothing.
            if (each.schema().findFieldSchema(name).isNull())
                continue;
            for (int r = 0; r < each.recordCount(); ++r)
                length += each.record(r).expression(name).size();
        }
    }
    return length;
}

// Reads the timer without stopping it, so the caller has to restart it before the next section.
double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // The program starts itself again with --one and a bill count: that child measures one size
    // and prints raw seconds, while a call without these arguments runs the sizes and prints the
    // table.
    if (args.size() == 3 && args.at(1) == QLatin1String("--one")) {
        const int bills = args.at(2).toInt();
        // Set before the first run, so that both runs see the same answers.
        PlatformHooks::instance().isBQContainsCZYSGRHJ = [](const KDSRecord &bill) {
            return bill.asString(QStringLiteral("Code")) == QLatin1String("CZ");
        };
        const KDSModel first = job(bills);
        QElapsedTimer timer;
        timer.start();
        initialiseAll(first);
        const double cold = seconds(timer);
        // A new job is needed because the first one already has its declare fields filled. start()
        // below resets the timer, which keeps the building time out of the warm figure.
        const KDSModel second = job(bills);
        timer.start();
        initialiseAll(second);
        const double warm = seconds(timer);
        timer.start();
        const qint64 read = readAll(second);
        const double reference = seconds(timer);
        // Norm item 0 was given "QDL*0.5 + A", so a finished run leaves exactly this text, without
        // the spaces. It guards against timing initialisers that did nothing; qFatal ends the
        // child abnormally, which the parent notices.
        const QString check = second.findTable(dbnBusinessDB, ptnFBFXNormItem).record(0).expression(QStringLiteral("JL_DeclareQuantityExpr"));
        if (read == 0 || check != QLatin1String("DL_QDL*0.5+DL_A"))
            qFatal("the initialisers did not run as expected");
        // The parent splits this line at the spaces and reads the figures by position, so the
        // order must match there.
        out << cold << ' ' << warm << ' ' << reference << '\n';
        return 0;
    }
    out << "declare initialisers on a whole job, microseconds per sub-item bill (each size in a fresh process)\n";
    out << QStringLiteral("bills").rightJustified(8) << QStringLiteral("first run").rightJustified(12)
        << QStringLiteral("x 10^3").rightJustified(8) << QStringLiteral("second run").rightJustified(12)
        << QStringLiteral("x 10^3").rightJustified(8) << QStringLiteral("read-only walk").rightJustified(16) << '\n';
    double coldBase = 0.0;
    double warmBase = 0.0;
    // The sizes are 1000, 10000 and 100000. 1000 has to come first, as the growth columns divide
    // by its figures.
    for (int bills = 1000; bills <= 100000; bills *= 10) {
        QProcess one;
        one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(bills)});
        // -1 waits without a time limit. The call also returns false if the process could not be
        // started, and the exit code means something only after a normal exit.
        if (!one.waitForFinished(-1) || one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0)
            qFatal("a measurement failed");
        const QStringList figures = QString::fromLatin1(one.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
        // Turns seconds for the whole job into microseconds per bill: 0.05 s for 1000 bills is 50,
        // and 0.6 s for 10000 is 60, shown as 1.20 times the base.
        const double cold = figures.value(0).toDouble() * 1e6 / bills;
        const double warm = figures.value(1).toDouble() * 1e6 / bills;
        const double reference = figures.value(2).toDouble() * 1e6 / bills;
        if (bills == 1000) {
            coldBase = cold;
            warmBase = warm;
        }
        out << QString::number(bills).rightJustified(8) << QString::number(cold, 'f', 2).rightJustified(12)
            << QString::number(cold / coldBase, 'f', 2).rightJustified(8) << QString::number(warm, 'f', 2).rightJustified(12)
            << QString::number(warm / warmBase, 'f', 2).rightJustified(8)
            << QString::number(reference, 'f', 2).rightJustified(16) << '\n';
        // Shows each row at once, before the next and longer measurement starts.
        out.flush();
    }
    return 0;
}
