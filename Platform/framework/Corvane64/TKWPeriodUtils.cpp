/*
 * Brings period data from a bid model into a job model and reads or edits period-related tables.
 * The two setJobPeriod methods that take models share alignCurrentPeriod, and the fuller one then
 * copies missing period rows. Rows are matched by id, except snapshot rows, which are matched by
 * period and bid node together. Some operations are answered by platform hooks, and several others
 * only leave a trace line.
 */
#include "TKWPeriodUtils.h"

#include "KDSDatabase.h"
#include "KDSException.h"
#include "KDSField.h"
#include "KDSPropTable.h"
#include "PRXLogCategories.h"
#include "PRXNameConsts.h"
#include "PlatformHooks.h"
#include "PlatformTrace.h"

namespace {

const QString &periodKeyField()
{
    static const QString name = QStringLiteral("JL_PeriodID");
    return name;
}

const QString &bidNodeField()
{
    static const QString name = QStringLiteral("BidNodeID");
    return name;
}

const QString &curPeriodField()
{
    static const QString name = QStringLiteral("JL_CurPeriodID");
    return name;
}

// The job's JL_Option row takes the bid's current period; nothing when either has none.
void alignCurrentPeriod(const KDSModel &bidModel, const KDSModel &jobModel)
{
    const KDSTable bidOption = bidModel.findTable(pdnBusinessDB, ptnJL_Option);
    const KDSTable jobOption = jobModel.findTable(pdnBusinessDB, ptnJL_Option);
    if (bidOption.isNull() || jobOption.isNull() || bidOption.recordCount() == 0 || jobOption.recordCount() == 0)
        return;
    const KDSRecord bid = bidOption.record(0);
    KDSRecord job = jobOption.record(0);
    // A null current period in the bid leaves the job's value alone instead of clearing it.
    if (!bid.hasField(curPeriodField()) || !job.hasField(curPeriodField()) || bid.isNull(curPeriodField()))
        return;
    const int current = bid.asInteger(curPeriodField());
    // Writing only on a difference avoids a needless edit in the job's journal when the two
    // already agree.
    if (job.isNull(curPeriodField()) || job.asInteger(curPeriodField()) != current)
        job.setValue(curPeriodField(), current);
}

} // namespace

void TKWPeriodUtils::setJobPeriodDataModel(const KDSModel &bidModel, const KDSModel &jobModel)
{
    if (bidModel.isNull() || jobModel.isNull())
        return;
    // Runs before the period tables are looked up, so the current period is aligned even when
    // either model has no JL_Period table.
    alignCurrentPeriod(bidModel, jobModel);
    const KDSTable bidPeriods = bidModel.findTable(pdnBusinessDB, ptnJL_Period);
    KDSTable jobPeriods = jobModel.findTable(pdnBusinessDB, ptnJL_Period);
    if (bidPeriods.isNull() || jobPeriods.isNull())
        return;
    for (int i = 0; i < bidPeriods.recordCount(); ++i) {
        const KDSRecord period = bidPeriods.record(i);
        // Rows the job already has are not updated, even if their values differ. With bid ids 1,
        // 2, 3 and job ids 1, 2, only row 3 is copied.
        if (!jobPeriods.findByID(period.id()).isNull())
            continue;
        KDSRecord row = jobPeriods.newRecord();
        // Keeping the bid's id lets findByID recognise the row next time, so a repeated call adds
        // no duplicate.
        row.setID(period.id());
        for (int f = 0; f < period.fieldCount(); ++f) {
            const KDSField source = period.fields(f);
            // Nested tables are not copied, and a null source leaves whatever newRecord put in the
            // field. The id is skipped because it was set above; its name is compared without
            // regard to case.
            if (source.fieldKind() == fkTable || source.isNull() || !row.hasField(source.name())
                || source.name().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                continue;
            row.setValue(source.name(), source.value());
        }
        jobPeriods.append(row);
    }
}

// Does the first half of setJobPeriodDataModel without copying period rows. The null checks stand
// here because alignCurrentPeriod makes none on the models themselves.
void TKWPeriodUtils::setJobPeriodDate(const KDSModel &bidModel, const KDSModel &jobModel)
{
    if (!bidModel.isNull() && !jobModel.isNull())
        alignCurrentPeriod(bidModel, jobModel);
}

KDSRecord TKWPeriodUtils::getJobOptionPeriodRecord(const KDSTable &jobOptionPeriod, int period, int bidNodeId, bool create)
{
    // The column positions are looked up once, so the loop and the new row can address the fields
    // by index.
    const int periodIndex = jobOptionPeriod.schema().indexOf(periodKeyField());
    const int nodeIndex = jobOptionPeriod.schema().indexOf(bidNodeField());
    if (periodIndex < 0 || nodeIndex < 0)
        return KDSRecord();
    for (int i = 0; i < jobOptionPeriod.recordCount(); ++i) {
        const KDSRecord row = jobOptionPeriod[i];
        const KDSField p = row.fields(periodIndex);
        const KDSField n = row.fields(nodeIndex);
        // A row with a null key never matches, even when 0 is asked for. The first match wins if
        // there are several.
        if (!p.isNull() && !n.isNull() && p.asInteger() == period && n.asInteger() == bidNodeId)
            return row;
    }
    if (!create)
        return KDSRecord();
    // A non-const handle to the same table, needed because the parameter is const and the new row
    // must be appended to it.
    KDSTable table = jobOptionPeriod;
    KDSRecord row = table.newRecord();
    row.fields(periodIndex).setAsInteger(period);
    row.fields(nodeIndex).setAsInteger(bidNodeId);
    table.append(row);
    return row;
}

bool TKWPeriodUtils::getOldPeriodRecordData(const KDSRecord &optionRow, const QString &field, int index, QVariant &value)
{
    // With a hook installed, both the result and the content of value are the hook's business, and
    // the nested table is not read.
    const auto &hook = PlatformHooks::instance().getOldPeriodRecordData;
    if (hook)
        return hook(optionRow, field, index, value);
    const KDSTable periods = optionRow.findField(QStringLiteral("JL_CalcPeriodDataDetail")).asTable();
    // The index is a row id, not a position: 2 reads the row whose id is 2, wherever it stands.
    // When the field is missing or null, value stays untouched.
    const KDSField found = periods.findByID(index).findField(field);
    if (!found.isValid() || found.isNull())
        return false;
    value = found.value();
    return true;
}

int TKWPeriodUtils::getCurPeriodID(const KDSModel &model)
{
    const KDSPropTable option(model.findTable(dbnBusinessDB, ptnJL_Option));
    const KDSField current = option.findField(QStringLiteral("JL_CurPeriodID"));
    // A null field gives -1 just as a missing one does, while a stored 0 is returned as 0.
    return current.isValid() && !current.isNull() ? current.asInteger() : -1;
}

void TKWPeriodUtils::addAjustCostIndex(const KDSTable &costIndex, const QString &file, bool overwrite)
{
    PlatformTrace::record(QStringLiteral("TKWPeriodUtils::addAjustCostIndex(%1, %2, %3)")
                              .arg(costIndex.fullName(), file, overwrite ? QStringLiteral("true") : QStringLiteral("false")));
    if (costIndex.isNull())
        return;
    KDSModel source;
    // Loading comes before any edit, so a failed load leaves the table as it was. Only
    // KDSException is turned into a warning; other exceptions reach the caller.
    try {
        source = KDSModel::loadFromFile(file);
    } catch (const KDSException &e) {
        qCWarning(prxLog, "cost-index file not merged: %s", qUtf8Printable(e.getMessage()));
        return;
    }
    const KDSTable from = source.findTable(dbnBusinessDB, ptnCostIndex);
    KDSTable into = costIndex;
    for (int i = 0; i < from.recordCount(); ++i) {
        const KDSRecord row = from[i];
        // With ids 1 and 2 in the table and 2 and 3 in the file, row 3 is appended and row 2
        // changes only when overwrite is set. Table rows the file lacks, here row 1, are kept.
        KDSRecord existing = into.findByID(row.id());
        if (existing.isNull()) {
            KDSRecord copy = into.newRecord();
            copy.assign(row);
            // Set explicitly after assign, so the row carries the file's id that later findByID
            // calls look for.
            copy.setID(row.id());
            into.append(copy);
        } else if (overwrite) {
            existing.assign(row);
        }
    }
}

void TKWPeriodUtils::resetCostIndex(const KDSTable &costIndex)
{
    PlatformTrace::record(QStringLiteral("TKWPeriodUtils::resetCostIndex(%1)").arg(costIndex.fullName()));
}

void TKWPeriodUtils::clearModelCurPeriodData(const KDSModel &model)
{
    PlatformTrace::record(QStringLiteral("TKWPeriodUtils::clearModelCurPeriodData(%1)").arg(PlatformTrace::modelText(model)));
}

// Edits the records one by one and runs no SQL. All listed fields get the same value, and names
// the table does not have are skipped.
void TKWPeriodUtils::setTableDataSQl(const KDSModel &model, const QString &table, const QStringList &fields, const QVariant &value)
{
    const KDSTable target = model.findTable(dbnBusinessDB, table);
    for (int i = 0; i < target.recordCount(); ++i) {
        KDSRecord row = target[i];
        for (const QString &field : fields) {
            KDSField f = row.findField(field);
            if (f.isValid())
                f.setValue(value);
        }
    }
}

void TKWPeriodUtils::updatePeriodDataToPeriodDetail(const KDSModel &newModel, const KDSModel &oldModel, const QString &table)
{
    PlatformTrace::record(QStringLiteral("TKWPeriodUtils::updatePeriodDataToPeriodDetail(%1, %2, %3)")
                              .arg(PlatformTrace::modelText(newModel), PlatformTrace::modelText(oldModel), table));
}

QStringList TKWPeriodUtils::setNeedDealOtherItemDetailTable(const KDSTable &jlOption)
{
    const auto &hook = PlatformHooks::instance().setNeedDealOtherItemDetailTable;
    return hook ? hook(jlOption) : QStringList();
}

// The service is only tested for null, to choose the word in the trace line.
void TKWPeriodUtils::setJobCurrentPeriodDate(IPRXJobService *jobService, int period)
{
    PlatformTrace::record(QStringLiteral("TKWPeriodUtils::setJobCurrentPeriodDate(%1, %2)")
                              .arg(jobService ? QStringLiteral("job") : QStringLiteral("null"), QString::number(period)));
}
