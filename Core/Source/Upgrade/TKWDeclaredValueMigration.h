#pragma once

#include "KDSModel.h"
#include "KDSRecord.h"
#include "KDSTable.h"
#include "TKWService_export.h"

#include <QString>

#include <map>

/// The migration of a job file that predates the declared amounts: after the upgrade copied the old
/// data into the new model, the values the file had are copied into their declared counterparts
/// ("JL_Declare" fields), in each record and its period rows, and some plain quantity fields are
/// emptied. Stateless; it works on the models it is given.
class TKW_EXPORT TKWDeclaredValueMigration
{
public:
    /// A table's field pairs (field, declared field), ordered by the field's name as text.
    using FieldMap = std::map<QString, QString>;

    /// The declared name of a field; empty for a name that contains "JL_Declare". A period field
    /// (isPeriodField) containing "JL_FBFXPercent" takes "JL_FBFXDeclarePercent" for it; otherwise
    /// every "JL_" becomes "JL_Declare", and a name without "JL_" gets "JL_Declare" in front.
    static QString declaredName(const QString &field, bool isPeriodField);

    /// The entry point: every table of the new model's first database that has period rows, record by
    /// record, against the old table of the same full name.
    static void copyPeriodValuesToDeclareFields(const KDSModel &oldModel, const KDSModel &newModel);
    /// The pairs of the table's period fields whose field and declared field the table itself has,
    /// the table's field being of kind 2, 4 or 6.
    static FieldMap buildDeclareFieldMap(const KDSTable &newTable);
    /// The work on one record: its period rows, its own fields with the clear decisions, the period
    /// calculation styles of bill rows and the zero-declaration flag. Nothing when the old table is
    /// missing or the record has no period rows.
    static void migrateRecordDeclaredValues(const KDSTable &oldTable, KDSRecord record, const FieldMap &map);
    /// Sets the field null in every row of the period table, when its schema has the field.
    static void clearPeriodColumn(const KDSTable &periodTable, const QString &fieldName);
};
