// What the journal and the sinks cost: a field write with and without a sink, inside a bracket and
// outside any; cancelUpdate of many changes; the journal's memory per change. Prints its figures.

#include "KDSAfterUpdateFieldImpl.h"
#include "KDSDatabase.h"
#include "KDSField.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Times 100000 field writes over 1000 records under different model settings and prints
// nanoseconds per change. measure builds a new Fixture for each round, lets an untimed step
// prepare it and then times a second step, so no round starts with changes left by an earlier one.
// The lambdas in main decide what is prepared and what is timed: plain writes, writes inside
// beginUpdate and endUpdate, or a cancelUpdate of changes made beforehand. The last two blocks go
// without measure and compare the heap in use before and after one pass of writes.
const int c_rows = 1000;
// Also the divisor that turns a round's time into a time per change, so a timed step given to
// measure has to stand for exactly this many changes.
const int c_changes = 100000;
const int c_rounds = 9;

// Keeps the Quantity fields themselves, so that the timed loop writes to a field without looking
// it up by row or name.
struct Fixture
{
    KDSModel model = KDSModel::create();
    KDSTable table;
    std::vector<KDSField> quantities;

    explicit Fixture(bool inModel = true)
    {
        KDSTableSchema schema = KDSTableSchema::create();
        schema.addField(QStringLiteral("ID"), dtInteger);
        schema.addField(QStringLiteral("Quantity"), dtFloat);
        schema.addField(QStringLiteral("Name"), dtString);
        schema.setPrimaryKey(QStringLiteral("ID"));
        table = model.addDatabase(QStringLiteral("BusinessDB")).addTable(schema, QString(), QStringLiteral("Bill"));
        model.beginPauseCommand();
        for (int i = 0; i < c_rows; ++i) {
            KDSRecord r = table.newRecord();
            r.setValue(QStringLiteral("Name"), QStringLiteral("bill"));
            // With inModel false the records are never appended, but their fields are still
            // collected, so the same write loop runs on records outside the table.
            if (inModel)
                table.append(r);
            quantities.push_back(r.field(QStringLiteral("Quantity")));
        }
        model.endPauseCommand();
    }

    // every write changes the value, so that each one is a change
    void writes(int round)
    {
        // Record k gets k, k + 1000, k + 2000 and so on, plus half the round number: in round 1
        // record 3 takes 3.5, then 1003.5, up to 99003.5 at its hundredth write.
        for (int i = 0; i < c_changes; ++i)
            quantities[static_cast<size_t>(i % c_rows)].setAsFloat(i + round * 0.5);
    }
};

class CountingSink : public KDSAfterUpdateFieldImpl
{
public:
    void afterUpdateField(KDSField field) override { sum += field.asFloat(); }
    double sum = 0;
};

struct Figure
{
    double min;
    double median;
};

// Runs the work on a fresh fixture per round; answers the time the timed part took, per change, in ns.
Figure measure(bool inModel, const std::function<void(Fixture &)> &before, const std::function<void(Fixture &, int)> &timed)
{
    std::vector<double> rounds;
    for (int round = 0; round < c_rounds; ++round) {
        Fixture f(inModel);
        before(f);
        QElapsedTimer timer;
        timer.start();
        timed(f, round);
        // The clock is read before the fixture goes out of scope, so tearing the model down is not
        // counted.
        rounds.push_back(double(timer.nsecsElapsed()) / c_changes);
    }
    std::sort(rounds.begin(), rounds.end());
    return Figure{rounds.front(), rounds[rounds.size() / 2]};
}

QString show(const Figure &figure)
{
    return QStringLiteral("%1 ns (median %2 ns)").arg(QString::number(figure.min, 'f', 1), QString::number(figure.median, 'f', 1));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Declared in main so that it outlives the fixtures it is attached to, which end inside
    // measure.
    CountingSink sink;
    const auto attach = [&sink](Fixture &f) {
        f.model.attachAfterFieldUpdate(QStringLiteral("BusinessDB"), QStringLiteral("Bill"), QStringLiteral("Quantity"),
                                       sink.event());
    };
    const auto nothing = [](Fixture &) {};
    const auto writes = [](Fixture &f, int round) { f.writes(round); };
    // endUpdate belongs to the timed step, so the cost of closing the bracket is spread over the
    // writes.
    const auto bracketed = [](Fixture &f, int round) {
        f.model.beginUpdate();
        f.writes(round);
        f.model.endUpdate();
    };

    out << "field write, " << c_changes << " writes over " << c_rows << " records, best of " << c_rounds
        << " rounds, per write\n";
    out << "  records of no model (the floor):        " << show(measure(false, nothing, writes)) << "\n";
    out << "  commands paused, no bracket, no sink:   "
        << show(measure(true, [](Fixture &f) { f.model.beginPauseCommand(); }, writes)) << "\n";
    out << "  no bracket (a command each), no sink:   " << show(measure(true, nothing, writes)) << "\n";
    out << "  no bracket (a command each), one sink:  " << show(measure(true, attach, writes)) << "\n";
    out << "  in one bracket, no sink:                " << show(measure(true, nothing, bracketed)) << "\n";
    out << "  in one bracket, one sink:               " << show(measure(true, attach, bracketed)) << "\n";

    // The bracket is filled in the untimed step and cancelled in the timed one. The total scales
    // the best time per change back up: 50 ns times 100000 changes is 5 ms.
    const Figure cancelWrites = measure(true, [](Fixture &f) {
        f.model.beginUpdate();
        f.writes(1);
    }, [](Fixture &f, int) { f.model.cancelUpdate(); });
    out << "cancelUpdate of " << c_changes << " field writes: " << QString::number(cancelWrites.min * c_changes / 1e6, 'f', 2)
        << " ms (" << show(cancelWrites) << " per change)\n";
    const Figure cancelAppends = measure(true, [](Fixture &f) {
        f.model.beginUpdate();
        for (int i = 0; i < c_changes; ++i)
            f.table.append(f.table.newRecord());
    }, [](Fixture &f, int) { f.model.cancelUpdate(); });
    out << "cancelUpdate of " << c_changes << " appends: " << QString::number(cancelAppends.min * c_changes / 1e6, 'f', 2)
        << " ms (" << show(cancelAppends) << " per change)\n";

    // heap the journal holds per change (the entries; the values themselves are shared with the cells)
    {
        Fixture f;
        f.model.beginUpdate();
        // Read after the rows exist and the bracket is open, and again before endUpdate, while the
        // journal still holds the changes.
        const size_t before = mallinfo2().uordblks;
        f.writes(1);
        const size_t after = mallinfo2().uordblks;
        out << "journal memory per field write in a bracket: " << double(after - before) / c_changes << " bytes\n";
        f.model.endUpdate();
    }
    {
        Fixture f;
        const size_t before = mallinfo2().uordblks;
        f.writes(1);
        const size_t after = mallinfo2().uordblks;
        out << "journal memory per field write outside brackets (a command each): "
            << double(after - before) / c_changes << " bytes\n";
    }
    return 0;
}
