#pragma once

#include "prx_export.h"

#include "KDSIndexFile.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct BidReportAttribute;
struct ForegroudReportAttribute;
class IPRXJobProjectService;

/// Answers of the platform's data-model predicates and region hooks. Each has a documented default
/// (docs/PLATFORM.md); a test replaces one by setting its function and calls reset() afterwards.
/// Set hooks before the code under test runs, not while other threads use them.
class PRX_EXPORT PlatformHooks
{
public:
    static PlatformHooks &instance();
    /// Back to every default.
    void reset();

    std::function<bool(const KDSRecord &bill)> isQuantifiableBill;
    std::function<bool(const KDSRecord &bill)> isMesNormMeasureItem;
    std::function<bool(const KDSRecord &bill, const KDSIndexFile &normItemIndex)> isSpecialBillItem;
    std::function<bool(const KDSRecord &bill)> isBQContainsCZYSGRHJ;
    std::function<bool(const KDSRecord &record)> isNormEidtUnitExpr;
    std::function<QString(const KDSRecord &record)> getEidtUnitString;
    std::function<bool(const KDSRecord &record)> isSpecialNormItemRes;
    std::function<bool(const KDSRecord &record)> isSpecialNormItemItem;
    std::function<bool(const KDSRecord &resource)> isMixResLMMDetailUsed;
    std::function<QStringList(const KDSTableSchema &schema)> collectCorrelations;
    std::function<bool(const QString &oldExpression, QString &newExpression)> newExpression;
    std::function<void(const KDSModel &bid, const KDSTableSchema &resourceSchema, QStringList &mergeFields)> dealRegionMergeResFields;
    std::function<bool(const KDSRecord &optionRow, const QString &field, int index, QVariant &value)> getOldPeriodRecordData;
    std::function<QStringList(const KDSTable &jlOption)> setNeedDealOtherItemDetailTable;
    std::function<bool(const QString &expression)> isPlusOrMinusNumberInExpr;
    std::function<int()> singleReportMode;
    /// Told of each report import (after it is recorded in the platform trace); a hook that throws
    /// makes the import fail.
    std::function<void(const QString &reportName, const ForegroudReportAttribute &attribute, const KDSRecord &node,
                       bool flag1, bool flag2, IPRXJobProjectService *projectService)> importReport;
    std::function<void(const QString &reportName, const BidReportAttribute &attribute, int htType)> importBidReport;
    std::function<QString()> bidIdentify;

private:
    PlatformHooks() = default;
};
