#pragma once

// Small bid and job models with the tables and fields that the bid-level and job services work
// on, built with the engine's API. Tables are described by a field list: "Name:t" items separated
// by blanks, where t is i (integer), f (float), s (text), b (yes/no) or y (bytes), followed by 4 for
// an expression field or 6 for a field with a null expression, and ">Table" for a field that
// references Table. The first field is the table's key.

#include "KDSDatabase.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "KDSTableSchema.h"

namespace tkwtest {

/// A table "Namespace:Name" (or "Name") of the database with the fields of the list.
KDSTable addTable(KDSDatabase database, const QString &fullName, const QString &fields, int kind = 0);
/// A nested table field of the schema, whose rows have the fields of the list.
KDSTableSchema addNestedTable(KDSTableSchema schema, const QString &fieldName, const QString &fields);

/// A bid model: BidNode (with nested JL_CalcPeriodDataDetail and PrjInfo), BidOption, Option,
/// JL_Option, JL_Period, JL_Schedule, JobOptionPeriod, Resource (with ResourceDetail),
/// ProjectInfoTitle, ProjectInfo and the resource dictionaries. Option and JL_Option hold their one
/// record.
KDSModel bidModel();
/// A job model: Option, JL_Option, JL_Period, CostIndex, Resource, the sub-item bill tables
/// (FBFX:BQItemTitle, FBFX:BQItem, FBFX:NormItem, FBFX:LMMDetail, FBFX:BQSpec and the mirrored
/// ones), the measure tables (CSXM:MeasureItemTitle, CSXM:MeasureItem, CSXM:NormItem,
/// CSXM:LMMDetail), OtherItemTitle, OtherItem and Summary. Option and JL_Option hold their record.
KDSModel jobModel();

/// Appends a bid node; the id is the engine's when -1. A parent of -1 makes a root.
KDSRecord addBidNode(KDSModel bid, const QString &name, int nodeType, int parentID = -1, int htType = 0, int id = -1);
/// Appends a measurement period with the index; the id is the engine's when -1.
KDSRecord addPeriod(KDSModel model, int index, int id = -1);

} // namespace tkwtest
