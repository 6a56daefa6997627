#pragma once

// Pricing projects of any size, for the benchmark of the conversion and for the editors of the sample
// pricing project: a bid file, one job file per unit with bills, norm items and their resources,
// measures, other items, day work and a summary, and optionally a bill-editor and a building-editor
// file. Everything is derived from the arguments: the same arguments write the same bytes.

#include "KDSModel.h"

#include <QString>
#include <QVector>

namespace makedata {

struct DayWorkSpec
{
    QString description;
    double quantity;
    double rate;
};

/// Adds a day-work title and its items to a job model that has the day-work tables (else nothing).
void addDayWork(const KDSModel &job, const QVector<DayWorkSpec> &items);

/// The pricing bill-editor file of a bid: its series, and the bid's bills as the editor lists them.
KDSModel pricingBillEditor(int bills);
/// The pricing building-editor file of a building node: its series and its quantities.
KDSModel pricingBuildingEditor(int items);
/// The measurement templates of the two editors: the same tables, empty, plus what measurement adds.
KDSModel billEditorTemplate();
KDSModel buildingEditorTemplate();

/// Writes a pricing project of units unit projects of billsPerUnit sub-item bills each (with one norm
/// item and two to three resource rows per bill, a measure per five bills, other items and day work)
/// into folder: "Pricing.KDS" and "KDSFiles/Job<id>.KDS", units under one project node, bid node ids
/// from 2; with editors also a bill editor (node 1000) and a building editor (node 1001).
void writeGeneratedPricingProject(const QString &folder, int units, int billsPerUnit, bool editors);

} // namespace makedata
