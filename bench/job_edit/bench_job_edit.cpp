// What one quantity edit in an open measurement job costs as the job grows: the edit of a bill's
// contract quantity, with the quantity sink recomputing both percentages and rebuilding the quantity
// expressions of the bill's ten norm items, in jobs of 10^3, 10^4 and 10^5 bills (two norm items
// each besides). Three cases: a sub-item bill whose norm-item table declares an index on the bill's
// id, the same in a job file that declares no index (the norm items are found by the filter
// "BQItemID = <id>", which the engine answers from the hash it builds for the field), and a measure
// bill (its norm-item table declares the index). Prints the median and the best edit of each, and the
// first, which also builds the hash of the norm items' bill ids.

#include "IPRXContextService.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSFieldSchema.h"
#include "KDSModel.h"
#include "KDSPropTable.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXBaseServiceFacade.h"
#include "PRXNameConsts.h"
#include "TKWJobService.h"
#include "VNOList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

const int c_edits = 300;
const int c_editedNormItems = 10;
const int c_normItemsPerBill = 2;

class BenchContext : public IPRXContextService
{
public:
    QString getRegionName() override { return QStringLiteral("Bench"); }
    QString getRegionSecondText() override { return QString(); }
    IPRXNormDBInfo *findNormDB(int) override { return nullptr; }
    QString getReportName() override { return QString(); }
    QString getReportContextText() override { return QString(); }
};

struct Field
{
    const char *name;
    KDSDataType type;
    KDSFieldKind kind;
};

KDSTable addTable(KDSDatabase db, const QString &fullName, std::initializer_list<Field> fields, int kind = 0)
{
    KDSTableSchema schema = KDSTableSchema::create();
    for (const Field &field : fields)
        schema.addField(QLatin1String(field.name), field.type, field.kind);
    schema.setPrimaryKey(QLatin1String(fields.begin()->name));
    const int colon = fullName.indexOf(QLatin1Char(':'));
    return db.addTable(schema, colon < 0 ? QString() : fullName.left(colon), fullName.mid(colon + 1), kind);
}

enum class Case { SubItemIndexed, SubItemFiltered, Measure };

struct Job
{
    KDSModel model = KDSModel::create();
    KDSRecord edited;
    std::vector<KDSRecord> editedNorms;
};

// A job with the tables the quantity sinks read; the bills of the edited kind number `bills`.
Job makeJob(Case kind, int bills)
{
    Job job;
    KDSDatabase db = job.model.addDatabase(dbnBusinessDB);
    KDSPropTable(addTable(db, ptnOption, {{"ID", dtInteger, fkData}, {"TaxMethod", dtInteger, fkData}}, 1))
        .setValue(QStringLiteral("TaxMethod"), 0);
    KDSPropTable(addTable(db, ptnJL_Option, {{"ID", dtInteger, fkData}, {"JL_CurPeriodID", dtInteger, fkData},
                                             {"JL_LaborRiskScopeHigh", dtFloat, fkData}}, 1))
        .setValue(QStringLiteral("JL_CurPeriodID"), 1);
    addTable(db, ptnResource, {{"ResID", dtInteger, fkData}, {"Code", dtString, fkData}, {"Quantity", dtFloat, fkData}});
    const bool subItem = kind != Case::Measure;
    KDSTable billTable = addTable(db, subItem ? ptnFBFXBQItem : ptnCSXMMeasureItem,
                                  {{subItem ? "BQItemID" : "MeasureItemID", dtInteger, fkData},
                                   {"Quantity", dtFloat, fkData},
                                   {"AutoPrecQuantity", dtFloat, fkData},
                                   {"QuantityExpr", dtFloat, fkExpression},
                                   {"JL_ContractQuantity", dtFloat, fkData},
                                   {"JL_DeclareQuantity", dtFloat, fkData},
                                   {"JL_QuantityPercent", dtFloat, fkExpression},
                                   {"JL_DeclareQuantityPercent", dtFloat, fkExpression},
                                   {"JL_Percent", dtFloat, fkData},
                                   {"JL_ActualPercent", dtFloat, fkData},
                                   {"JL_DeclarePercent", dtFloat, fkData},
                                   {"JL_QuantityCalcStyleID", dtInteger, fkData},
                                   {"JL_DeclareQuantityIsZero", dtBoolean, fkData},
                                   {"IsPreDeleted", dtBoolean, fkData}});
    const QString link = subItem ? QStringLiteral("BQItemID") : QStringLiteral("MeasureItemID");
    KDSTable normTable = addTable(db, subItem ? ptnFBFXNormItem : ptnCSXMNormItem,
                                  {{"NormItemID", dtInteger, fkData},
                                   {subItem ? "BQItemID" : "MeasureItemID", dtInteger, fkData},
                                   {"Quantity", dtFloat, fkData},
                                   {"QuantityExpr", dtFloat, fkExpression},
                                   {"JL_DeclareQuantityExpr", dtFloat, fkExpression}});
    if (kind != Case::SubItemFiltered)
        normTable.schema().addIndexField(link);

    const int editedAt = bills / 2;
    for (int i = 0; i < bills; ++i) {
        KDSRecord bill = billTable.newRecord();
        bill.setValue(QStringLiteral("Quantity"), 10.0);
        bill.setValue(QStringLiteral("AutoPrecQuantity"), 10.0);
        bill.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("10"));
        bill.setValue(QStringLiteral("JL_ContractQuantity"), 40.0);
        bill.setValue(QStringLiteral("JL_DeclareQuantity"), 5.0);
        bill.setValue(QStringLiteral("JL_QuantityCalcStyleID"), 3);
        billTable.append(bill);
        const int norms = i == editedAt ? c_editedNormItems : c_normItemsPerBill;
        for (int n = 0; n < norms; ++n) {
            KDSRecord norm = normTable.newRecord();
            norm.setValue(link, bill.id());
            norm.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("qdl * %1").arg(n + 1));
            norm.setExpression(QStringLiteral("JL_DeclareQuantityExpr"), QStringLiteral("qdl * %1").arg(n + 1));
            normTable.append(norm);
            if (i == editedAt)
                job.editedNorms.push_back(norm);
        }
        if (i == editedAt)
            job.edited = bill;
    }
    return job;
}

struct Figure
{
    double first; // also builds the hash of the norm items' bill ids
    double median;
    double best;
};

// Times c_edits edits of the contract quantity; between them (untimed) the norm items get their old
// expressions back, so that every edit rebuilds all ten.
Figure measure(Case kind, int bills)
{
    Job job = makeJob(kind, bills);
    BenchContext context;
    VNOList<IVNOServicePluginFacade *> plugins;
    PRXBaseServiceFacade facade(&context, &plugins);
    TKWJobService service(&facade, &context, nullptr, &plugins, KDSRecord());
    service.open(nullptr, job.model, QString(), QString(), false, false);

    std::vector<double> times;
    times.reserve(c_edits);
    QElapsedTimer timer;
    for (int edit = 0; edit < c_edits; ++edit) {
        job.model.beginPauseEvents();
        job.model.beginPauseCommand();
        for (size_t n = 0; n < job.editedNorms.size(); ++n)
            job.editedNorms[n].setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("qdl * %1").arg(n + 1));
        job.model.endPauseCommand();
        job.model.endPauseEvents();

        timer.start();
        job.edited.setValue(QStringLiteral("JL_ContractQuantity"), 50.0 + edit);
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    if (job.editedNorms.front().expression(QStringLiteral("QuantityExpr")) != QLatin1String("QDL*1"))
        qFatal("the edit did not rebuild the norm items");
    const double first = times.front();
    std::sort(times.begin(), times.end());
    return {first, times[times.size() / 2], times.front()};
}

const char *caseName(Case kind)
{
    switch (kind) {
    case Case::SubItemIndexed: return "sub-item bill, norm items by index";
    case Case::SubItemFiltered: return "sub-item bill, no declared index";
    case Case::Measure: return "measure bill, norm items by index";
    }
    return "";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "one contract-quantity edit (sinks, two percentages, ten norm items rebuilt), microseconds\n";
    out << QStringLiteral("case").leftJustified(40) << QStringLiteral("bills").rightJustified(9)
        << QStringLiteral("median").rightJustified(11) << QStringLiteral("best").rightJustified(11)
        << QStringLiteral("x 10^3").rightJustified(9) << QStringLiteral("first").rightJustified(11) << '\n';
    for (Case kind : {Case::SubItemIndexed, Case::SubItemFiltered, Case::Measure}) {
        double base = 0;
        for (int bills : {1000, 10000, 100000}) {
            const Figure figure = measure(kind, bills);
            if (bills == 1000)
                base = figure.median;
            out << QString::fromLatin1(caseName(kind)).leftJustified(40) << QString::number(bills).rightJustified(9)
                << QString::number(figure.median, 'f', 1).rightJustified(11)
                << QString::number(figure.best, 'f', 1).rightJustified(11)
                << QString::number(figure.median / base, 'f', 2).rightJustified(9)
                << QString::number(figure.first, 'f', 1).rightJustified(11) << '\n';
            out.flush();
        }
    }
    return 0;
}
