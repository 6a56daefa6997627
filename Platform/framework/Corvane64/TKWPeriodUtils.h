#pragma once

#include "prx_export.h"

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class IPRXJobService;

/// Measurement-period utilities of the data model.
class PRX_EXPORT TKWPeriodUtils
{
public:
    /// The job's snapshot row of a period in a `JobOptionPeriod` table, found by its `JL_PeriodID` and
    /// `BidNodeID`; with create, a missing row is appended with both set. Null when absent (or the table
    /// is null or lacks the two fields).
    static KDSRecord getJobOptionPeriodRecord(const KDSTable &jobOptionPeriod, int period, int bidNodeId, bool create);
    /// A field's value of a period in an option row: from the row's nested `JL_CalcPeriodDataDetail` row
    /// whose id is the period index. False when there is none (or the data-model hook says so).
    static bool getOldPeriodRecordData(const KDSRecord &optionRow, const QString &field, int index, QVariant &value);
    /// `JL_Option.JL_CurPeriodID`; -1 when the model has none.
    static int getCurPeriodID(const KDSModel &model);
    /// Merges a cost-index template file into a `CostIndex` table: ids missing from the table are
    /// appended, ids present take the file's values when overwrite is set. A file that cannot be read
    /// merges nothing.
    static void addAjustCostIndex(const KDSTable &costIndex, const QString &file, bool overwrite);
    static void resetCostIndex(const KDSTable &costIndex);
    static void clearModelCurPeriodData(const KDSModel &model);
    /// Sets each listed field of every row of the table (of the business database) to the value.
    static void setTableDataSQl(const KDSModel &model, const QString &table, const QStringList &fields, const QVariant &value);
    static void updatePeriodDataToPeriodDetail(const KDSModel &newModel, const KDSModel &oldModel, const QString &table);
    /// Names of the other-item detail tables of a job; none unless the data-model hook names some.
    static QStringList setNeedDealOtherItemDetailTable(const KDSTable &jlOption);
    /// Gives the job the dates of the bid's current period before the bid writes into it; recorded in
    /// the platform trace.
    static void setJobCurrentPeriodDate(IPRXJobService *jobService, int period);

    /// Brings the period data of a job opened from a bid in line with the bid: the job's
    /// `JL_Option.JL_CurPeriodID` takes the bid's, and every bid `JL_Period` row whose id the job lacks is
    /// appended to the job's `JL_Period` (with the values of the fields both tables have). Each change is
    /// an ordinary edit of the job model, recorded in its journal. Nothing when either model lacks the
    /// tables.
    static void setJobPeriodDataModel(const KDSModel &bidModel, const KDSModel &jobModel);
    /// The current period of an editor opened from a bid: the job's `JL_Option.JL_CurPeriodID` takes the
    /// bid's; nothing when either model lacks it or they agree.
    static void setJobPeriodDate(const KDSModel &bidModel, const KDSModel &jobModel);
};
