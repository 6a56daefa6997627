// What the summary utilities cost: the price-difference rows and the renumbering of a summary under
// the VAT method, with 10, 100 and 1000 fee items (a subtotal per ten items, so that the copies find
// their parents), and the import of the installed gross-rate type dictionary. Each is timed first in
// this fresh process (what a user meets on the first job), then as the median of runs on fresh
// models; the reference in the same run is a clone of the same model (a plain walk of every row), and
// for the import the load of the dictionary file alone.

#include "KDSDatabase.h"
#include "KDSFieldSchema.h"
#include "KDSModel.h"
#include "KDSPropTable.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "TKWSummaryUtls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Builds small pricing jobs in memory, runs the summary utilities on them and prints one line of
// timings per case. makeJob gives the model, measure calls an untimed preparation and a timed run
// in turn, and main joins the two through closures that share one model variable: the preparation
// replaces the model, the run changes it. Without that replacement each run would work on rows the
// one before had added.
const int c_runs = 15;

// The first entry of fields names the primary key and takes keyType, so the list must not be
// empty. The others may carry a type letter after a colon: "TaxMethod:i" becomes an integer field
// TaxMethod, while "CostCode" has no second part, yields an empty type and ends as a string.
KDSTable addTable(KDSDatabase db, const QString &name, const QStringList &fields, KDSDataType keyType = dtInteger)
{
    KDSTableSchema schema = KDSTableSchema::create();
    schema.addField(fields.first(), keyType);
    for (int i = 1; i < fields.size(); ++i) {
        const QStringList parts = fields[i].split(QLatin1Char(':'));
        const QString type = parts.value(1);
        const KDSDataType dataType = type == QLatin1String("i") ? dtInteger : type == QLatin1String("f") ? dtFloat
                                   : type == QLatin1String("b") ? dtBoolean : dtString;
        // An "e" field stays a string by data type and differs only in its kind; makeJob fills
        // BaseAmount through setExpression.
        schema.addField(parts[0], dataType, type == QLatin1String("e") ? fkExpression : fkData);
    }
    schema.setPrimaryKey(fields.first());
    return db.addTable(schema, QString(), name, name == ptnOption ? 1 : 0);
}

// The summary gets four fixed rows plus feeItems, so 10 items give 14 rows and 0 leaves just the
// fixed ones, enough for the import.
KDSModel makeJob(int feeItems)
{
    KDSModel model = KDSModel::create();
    KDSDatabase db = model.addDatabase(dbnBusinessDB);
    KDSPropTable(addTable(db, ptnOption, {QStringLiteral("ID"), QStringLiteral("TaxMethod:i")})).setValue(QStringLiteral("TaxMethod"), 1);
    addTable(db, ptnGrossRateTypeDict, {QStringLiteral("GrossRateTypeDictID"), QStringLiteral("Description"), QStringLiteral("Code"),
                                        QStringLiteral("RateFieldName"), QStringLiteral("AmountFieldName"),
                                        QStringLiteral("IsProtected:b"), QStringLiteral("UseType:i")});
    KDSTable summary = addTable(db, ptnSummary,
        {QStringLiteral("SummaryID"), QStringLiteral("PID:i"), QStringLiteral("GrossRateTypeID:i"), QStringLiteral("CostCode"),
         QStringLiteral("Description"), QStringLiteral("BaseAmount:e"), QStringLiteral("BaseAmountRemark"),
         QStringLiteral("CostRatio:f"), QStringLiteral("Output:b"), QStringLiteral("GUID"), QStringLiteral("SequenceNo")});
    const auto add = [&summary](int type, const QString &code, const QString &base, const QString &number, int parent) {
        KDSRecord row = summary.newRecord();
        row.setValue(QStringLiteral("GrossRateTypeID"), type);
        row.setValue(QStringLiteral("CostCode"), code);
        row.setValue(QStringLiteral("Description"), code);
        row.setExpression(QStringLiteral("BaseAmount"), base);
        row.setValue(QStringLiteral("SequenceNo"), number);
        // Zero stands for no parent and leaves PID unset.
        if (parent > 0)
            row.setValue(QStringLiteral("PID"), parent);
        summary.append(row);
        return row.id();
    };
    add(100, QStringLiteral("FBFX"), QStringLiteral("A"), QStringLiteral("1"), 0);
    const int fee = add(800, QStringLiteral("GF"), QStringLiteral("GF1"), QStringLiteral("2"), 0);
    for (int i = 0; i < feeItems; ++i) {
        const QString code = QStringLiteral("GF%1").arg(i + 1);
        // Items 0 and 10 become the subtotals 2.1 and 2.2 under the fee row; items 1 to 9 are
        // numbered 2.1.1 to 2.1.9.
        if (i % 10 == 0) {
            // The remainder keeps the types within 801 to 898, between the fee row's 800 and the
            // 900 below; item 98 starts again at 801, so larger jobs repeat types.
            add(801 + i % 98, code, QStringLiteral("R"), QStringLiteral("2.%1").arg(i / 10 + 1), fee);
        } else {
            // no parent: the copies find theirs by their numbers
            add(801 + i % 98, code, QStringLiteral("R"), QStringLiteral("2.%1.%2").arg(i / 10 + 1).arg(i % 10), 0);
        }
    }
    add(900, QStringLiteral("SJ"), QStringLiteral("FBFX+GF"), QStringLiteral("3"), 0);
    add(1, QStringLiteral("GCZJ"), QStringLiteral("FBFX+GF+SJ"), QStringLiteral("4"), 0);
    return model;
}

// Both in milliseconds; the median leaves the first run out.
struct Times
{
    double first = 0;
    double median = 0;
};

Times measure(const std::function<void()> &prepare, const std::function<void()> &run)
{
    std::vector<double> times;
    // One pass more than c_runs: the first is reported by itself, the other 15 give the median.
    for (int i = 0; i <= c_runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    Times result;
    result.first = times.front();
    std::vector<double> rest(times.begin() + 1, times.end());
    std::sort(rest.begin(), rest.end());
    // With 15 sorted times this is index 7, seven on either side. An even c_runs would pick the
    // upper of the two middle times, and zero would index an empty vector.
    result.median = rest[rest.size() / 2];
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "summary utilities, ms: first run in this process / median of " << c_runs << " runs\n";

    const QString dictionary = QStringLiteral(TKW_SOURCE_DATA_DIR "/Core/KDSFiles/") + c_sJLGJXX;
    KDSModel importJob;
    const Times import = measure([&] { importJob = makeJob(0); },
                                 [&] { TKWSummaryUtls::importGrossRateTypeDict(dictionary, importJob, QStringLiteral("Standard")); });
    // The loaded model is dropped inside the closure, so releasing it counts in the time.
    const Times load = measure([] {}, [&] { PRXShareKDSUtils::loadKDSModel(dictionary, false, false, false, false); });
    out << QStringLiteral("import of %1: %2 / %3   (reference, loading the file alone: %4 / %5)\n")
               .arg(c_sJLGJXX, QString::number(import.first, 'f', 3), QString::number(import.median, 'f', 3),
                    QString::number(load.first, 'f', 3), QString::number(load.median, 'f', 3));

    for (int feeItems : {10, 100, 1000}) {
        const KDSModel pattern = makeJob(feeItems);
        KDSModel job;
        const Times rows = measure([&] { job = pattern.clone(); }, [&] {
            // The copies look for their parents by the numbers makeJob wrote, so the rows are
            // added before the renumbering.
            TKWSummaryUtls::addJCDataToSummary(job, 0, true);
            TKWSummaryUtls::initSummarySequenceNo(job.findTable(dbnBusinessDB, ptnSummary));
        });
        // Read here while job still holds the last run's result; the clone timing below overwrites
        // it.
        const int rowsAfter = job.findTable(dbnBusinessDB, ptnSummary).recordCount();
        // Assigning over the previous clone releases it within the timed part, whereas above that
        // happens in the untimed preparation.
        const Times clone = measure([] {}, [&] { job = pattern.clone(); });
        out << QStringLiteral("%1 fee items (%2 rows after): price-difference rows and numbers %3 / %4   (reference, a clone: %5 / %6)\n")
                   .arg(QString::number(feeItems), QString::number(rowsAfter),
                        QString::number(rows.first, 'f', 3), QString::number(rows.median, 'f', 3),
                        QString::number(clone.first, 'f', 3), QString::number(clone.median, 'f', 3));
    }
    return 0;
}
