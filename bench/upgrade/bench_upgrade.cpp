// Speed of the upgrade of an old job file: 10^3, 10^4 and 10^5 bills, each with three period rows,
// upgraded into a newer template by PRXNewJobUpdateService::updateJob and saved (as a reader saves
// it), against a plain load and save of the same file; and the open of a file whose data model is
// current (the same-model path: old model, template, hash test) against a plain load.
//
// What a user meets is a first run in a fresh process: every figure is the median of five runs,
// each in a process of its own (the program runs itself with --fresh), timing the work only. A warm
// best of three in this process follows for comparison.
//
// bench_upgrade [largest bill count]   (default 100000)

#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSModelFile.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXJobDataProvider.h"
#include "PRXNewJobUpdateService.h"
#include "PRXUpdateNewJobModelHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString c_db = QStringLiteral("BusinessDB");
const QString c_bills = QStringLiteral("FBFX:BQItem");
// Names the nested table field both where the schema declares it and where makeModel fills it, so
// the two uses have to stay the same string.
const QString c_periods = QStringLiteral("JL_CalcPeriodDataDetail");

// Builds the bill table's schema in its old or current shape. The current shape is the old one
// plus three declared-quantity fields on the bill and one in the period rows, so the upgrade has
// fields to add at both levels.
KDSTableSchema billSchema(bool current)
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(QStringLiteral("BQItemID"), dtInteger, fkKey);
    schema.setPrimaryKey(QStringLiteral("BQItemID"));
    for (const char *name : {"Code", "Description", "Spec", "Unit"})
        schema.addField(QString::fromLatin1(name), dtString);
    for (const char *name : {"Quantity", "Rate", "Amount", "JL_ContractQuantity", "JL_ContractAmount", "JL_ContractRate"})
        schema.addField(QString::fromLatin1(name), dtFloat);
    schema.addField(QStringLiteral("QuantityExpr"), dtFloat, fkExpression);
    schema.addField(QStringLiteral("QuantityIsZero"), dtBoolean);
    if (current) {
        schema.addField(QStringLiteral("JL_DeclareQuantity"), dtFloat);
        schema.addField(QStringLiteral("JL_DeclareQuantityExpr"), dtFloat, fkExpression);
        schema.addField(QStringLiteral("JL_DeclareQuantityIsZero"), dtBoolean);
    }
    // The nested schema is filled through this handle after the field is added, and nothing is
    // written back to the parent, so the additions have to reach the parent's own nested schema.
    KDSTableSchema periods = schema.addField(c_periods, dtTable, fkTable).nestedSchema();
    periods.addField(QStringLiteral("ID"), dtInteger, fkKey);
    periods.setPrimaryKey(QStringLiteral("ID"));
    periods.addField(QStringLiteral("Quantity"), dtFloat);
    periods.addField(QStringLiteral("QuantityExpr"), dtString);
    periods.addField(QStringLiteral("Amount"), dtFloat);
    if (current)
        periods.addField(QStringLiteral("JL_DeclareQuantity"), dtFloat);
    return schema;
}

// Makes the job model in memory for the old file, the current file and the template. With bills at
// 0 the loop is skipped and the model holds the full schema and the one option row but no bills,
// which is what the template is.
KDSModel makeModel(bool current, int bills)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(c_db);
    KDSTableSchema option = KDSTableSchema::create();
    option.addField(QStringLiteral("ID"), dtInteger, fkKey);
    option.setPrimaryKey(QStringLiteral("ID"));
    option.addField(QStringLiteral("NormDBSeriesID"), dtString);
    if (current)
        option.addField(QStringLiteral("IsBeforeSBAndSDProject"), dtBoolean);
    KDSTable options = db.addTable(option, QString(), QStringLiteral("Option"), 1);
    options.append(options.newRecord());
    KDSTable table = db.addTable(billSchema(current), QStringLiteral("FBFX"), QStringLiteral("BQItem"));
    for (int i = 0; i < bills; ++i) {
        KDSRecord bill = table.newRecord();
        bill.setValue(QStringLiteral("Code"), QStringLiteral("0101010%1").arg(i));
        bill.setValue(QStringLiteral("Description"), QStringLiteral("Bill %1 of the measurement").arg(i));
        bill.setValue(QStringLiteral("Unit"), QStringLiteral("m3"));
        // The figures agree with each other: quantity times rate is the amount, as 1.25 * 32.5 =
        // 40.625. Bill 4 has quantity 5, amount 162.5 and the expression "4*1.25", which gives the
        // same 5.
        bill.setValue(QStringLiteral("Quantity"), i * 1.25);
        bill.setValue(QStringLiteral("Rate"), 32.5);
        bill.setValue(QStringLiteral("Amount"), i * 40.625);
        bill.setValue(QStringLiteral("JL_ContractQuantity"), i * 2.0);
        bill.setExpression(QStringLiteral("QuantityExpr"), QStringLiteral("%1*1.25").arg(i));
        table.append(bill);
        // The period rows are added after the bill is appended, so this relies on the record still
        // reaching the row in the table.
        KDSTable periods = bill.field(c_periods).asTable();
        for (int p = 1; p <= 3; ++p) {
            KDSRecord row = periods.newRecord();
            // Ids restart at 1 in each bill, so a period id is unique only inside its own bill's
            // nested table.
            row.setID(p);
            row.setValue(QStringLiteral("Quantity"), i * 0.4);
            row.setValue(QStringLiteral("QuantityExpr"), QStringLiteral("%1").arg(i * 0.4));
            row.setValue(QStringLiteral("Amount"), i * 13.0);
            periods.append(row);
        }
    }
    // The template is built with the current flag too, so it carries the same version as the
    // current file and a newer one than the old file.
    model.setVersion(current ? QStringLiteral("5.2400.1.0") : QStringLiteral("5.2300.2.527"));
    model.fetchCommand();
    return model;
}

// The job upgrade with a template from a file and a handler that decides by a flag.
class BenchHandler : public PRXUpdateNewJobModelHandler
{
public:
    // Takes the provider from the service, so the handler and the service work on the same job
    // data.
    BenchHandler(bool same, PRXNewJobUpdateService *service)
        : PRXUpdateNewJobModelHandler(1, nullptr, nullptr, service->getJobDataProvider(), service, nullptr)
        , m_same(same)
    {
    }
    // Replaces the hash test's answer with the flag: false for m_same reports a changed model and
    // leads to the upgrade, true reports an unchanged one and gives the same-model path.
    bool isModelHashChanged() override { return !m_same; }

private:
    bool m_same;
};

class BenchService : public PRXNewJobUpdateService
{
public:
    BenchService(IPRXJobDataProvider *provider, const QString &templet, bool same)
        : PRXNewJobUpdateService(nullptr, provider, nullptr), m_templet(templet), m_same(same)
    {
    }

protected:
    // Reads the template from disk on each call and ignores both arguments. The load happens
    // inside updateJob, so it is part of the measured time.
    KDSModel getNewJobTempletModel(KDSModel, int) override { return KDSModelFile::load(m_templet); }
    // Hands out a new handler with the service's own flag and keeps no pointer to it; the mutex is
    // not used.
    PRXBaseUpdateModelHandler *createUpdateJobModelHandler(PRXMutex *) override { return new BenchHandler(m_same, this); }

private:
    QString m_templet;
    bool m_same;
};

// The timed work of one mode on the files of the folder, in seconds.
double runMode(const QString &mode, const QString &folder)
{
    const QString old = folder + QStringLiteral("/old.KDS");
    const QString current = folder + QStringLiteral("/current.KDS");
    const QString templet = folder + QStringLiteral("/template.KDS");
    const QString out = folder + QStringLiteral("/out.KDS");
    QElapsedTimer timer;
    // Started after the paths are built, so string work stays out of the figure. The mode names
    // must match the list in main: a name that fits no branch does no work and returns little more
    // than the timer's own cost.
    timer.start();
    if (mode == QLatin1String("loadsave")) {
        KDSModelFile::save(KDSModelFile::load(old), out);
    } else if (mode == QLatin1String("upgrade")) {
        // Provider and service live in this block, so building them and destroying them both fall
        // before the timer is read.
        PRXJobDataProvider provider(old, false, 3);
        BenchService service(&provider, templet, false);
        service.updateJob(1, nullptr, QString());
        // The new model is fetched only after updateJob has run. It goes to out.KDS, not over
        // old.KDS, because later runs read the old file again.
        KDSModelFile::save(service.getNewProjModel(), out);
    } else if (mode == QLatin1String("load")) {
        KDSModelFile::load(current);
    } else if (mode == QLatin1String("current")) {
        PRXJobDataProvider provider(current, false, 3);
        BenchService service(&provider, templet, true);
        // Nothing is saved here, which keeps this mode comparable with the plain load above.
        service.updateJob(1, nullptr, QString());
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

QString pad(const QString &text, int width)
{
    return text.rightJustified(width);
}

// Takes the values by copy, so sorting leaves the caller's order alone. The list must not be
// empty; five values give index 2, the middle one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double fresh(const QString &mode, const QString &folder)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QProcess child;
        // The child gets the mode and a folder whose files already exist, so it spends no time
        // making data. It prints one number, which is read back from its output.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fresh"), mode, folder});
        // -1 waits without a limit; the default would give up after 30 seconds, which a large file
        // could exceed.
        child.waitForFinished(-1);
        runs.push_back(QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble());
    }
    return median(runs);
}

// Repeats the work in this process and keeps the smallest time, so whatever the first pass sets up
// is already there for the later ones.
double warm(const QString &mode, const QString &folder)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, runMode(mode, folder));
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The child's branch comes before the bill count is parsed, since its first argument is not a
    // number. Four arguments are the program, --fresh, the mode and the folder.
    if (args.size() == 4 && args.at(1) == QLatin1String("--fresh")) {
        std::printf("%.6f\n", runMode(args.at(2), args.at(3)));
        return 0;
    }
    const int largest = args.size() > 1 ? args.at(1).toInt() : 100000;
    QTextStream out(stdout);
    out << "job upgrade: median of 5 fresh processes (warm best of 3 in brackets), seconds\n";
    out << pad(QStringLiteral("bills"), 7) << pad(QStringLiteral("load+save"), 18) << pad(QStringLiteral("upgrade+save"), 18)
        << pad(QStringLiteral("ratio"), 7) << QStringLiteral(" |") << pad(QStringLiteral("plain open"), 18)
        << pad(QStringLiteral("current open"), 18) << pad(QStringLiteral("ratio"), 7) << '\n';
    // Sizes grow tenfold up to the limit: 50000 gives rows for 1000 and 10000, and a limit under
    // 1000 gives no rows.
    for (int bills = 1000; bills <= largest; bills *= 10) {
        // Belongs to one pass of the loop, so the files of one size are deleted before the next
        // size is written.
        QTemporaryDir dir;
        KDSModelFile::save(makeModel(false, bills), dir.filePath(QStringLiteral("old.KDS")));
        KDSModelFile::save(makeModel(true, bills), dir.filePath(QStringLiteral("current.KDS")));
        KDSModelFile::save(makeModel(true, 0), dir.filePath(QStringLiteral("template.KDS")));
        const QString folder = dir.path();
        double f[4], w[4];
        // The order matters: the table below takes its columns and ratios by index, 0 and 1 for
        // the upgrade pair, 2 and 3 for the open pair.
        const char *modes[4] = {"loadsave", "upgrade", "load", "current"};
        for (int m = 0; m < 4; ++m) {
            f[m] = fresh(QString::fromLatin1(modes[m]), folder);
            w[m] = warm(QString::fromLatin1(modes[m]), folder);
        }
        const auto cell = [](double a, double b) {
            // Two times below ten seconds take 15 characters, as in "0.1234 (0.1000)", and so fit
            // the 18 of the headings.
            return pad(QString::number(a, 'f', 4) + QStringLiteral(" (") + QString::number(b, 'f', 4) + QLatin1Char(')'), 18);
        };
        out << pad(QString::number(bills), 7) << cell(f[0], w[0]) << cell(f[1], w[1])
            << pad(QString::number(f[1] / f[0], 'f', 2), 7) << QStringLiteral(" |") << cell(f[2], w[2]) << cell(f[3], w[3])
            << pad(QString::number(f[3] / f[2], 'f', 2), 7) << '\n';
        // Shows each row as soon as it is ready, while the larger sizes are still running.
        out.flush();
    }
    out << "goals: upgrade within 3x of load+save; a current file within 1.2x of a plain open\n";
    return 0;
}
