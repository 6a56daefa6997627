#pragma once

// The models the data of the install root and the samples are made of: the measurement bid and
// job models of the tests (tests/support/TestModels.h) with what the data adds to them, and small
// helpers to fill rows readably.

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace makedata {

using FieldValues = std::initializer_list<std::pair<const char *, QVariant>>;

/// The measurement bid model, written by the program's version.
KDSModel measurementBid();
/// The measurement job model, written by the program's version, with per-period rows on its
/// resources and the gross-rate type dictionary.
KDSModel measurementJob();
/// Adds to a job model the tables that the conversion of a pricing project copies and writes (day work).
void addConversionTables(const KDSModel &job);
/// Fills the bid's dictionaries of resource cost types, supply types, balance styles and cost sets.
void addDictionaries(const KDSModel &bid);
/// A copy of a measurement model as a pricing project holds it: without the measurement tables and
/// fields (those whose names start with "JL_", and the bid's JobOptionPeriod), rows and ids kept.
KDSModel pricingCopy(const KDSModel &measurement);

/// Appends a row with the values; an expression field takes the value as its expression text. The
/// id is the table's next one unless "id" is given among the values.
KDSRecord addRow(KDSTable table, FieldValues values);
/// Sets the values on the row as addRow does.
void setValues(KDSRecord row, FieldValues values);
/// The first database's table of the full name; throws when the model has none.
KDSTable table(const KDSModel &model, const QString &fullName);
/// The nested table of the row's field.
KDSTable nested(const KDSRecord &row, const QString &field);

/// A number as an expression text, with at most four decimals.
QString numberText(double value);

/// Saves the model as indented JSON, making the folders on the way.
void writeModel(const KDSModel &model, const QString &path);

} // namespace makedata
