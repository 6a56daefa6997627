#pragma once

// The record operations of a contract job's apply: records of the contract job (source) and of the
// measurement job (target) with the same record id are the same item. Every lookup goes by id
// (findByID), never by a scan. Exported only so that the library's tests reach them.

#include "KDSRecord.h"
#include "KDSTable.h"
#include "TKWService_export.h"

class TKW_EXPORT TKWHTSyncRecords
{
public:
    struct Placed
    {
        KDSRecord record;
        bool created = false;
    };

    /// The target record with the source's id; else a new record of the target table with that id,
    /// not yet in the table (the caller inserts or appends it), and created true.
    static Placed findOrCreateRecordById(const KDSRecord &source, KDSTable target);
    /// The target record with the source's id; else a whole copy of the source with that id, appended
    /// to the target, and created true.
    static Placed findOrAppendCopyById(const KDSRecord &source, KDSTable target);
    /// Found records take all the source's values, missing ones are appended with them; the target's
    /// other records stay. Nothing when either table is null.
    static void copyRecordsById(const KDSTable &source, KDSTable target);
    /// The target ends with exactly the source's ids: found records take all the source's values,
    /// missing ones are appended with them, the rest are deleted. Nothing when either table is null.
    static void mirrorTableById(const KDSTable &source, KDSTable target);
    /// Deletes, from the last record to the first, the target records whose ids the source lacks.
    /// Nothing when either table is null.
    static void deleteRecordsMissingInSource(KDSTable target, const KDSTable &source);
    /// Mirrors a formboard index by its FormboardIndexID key, looked up as a record id of the other
    /// table. Nothing when either table is null.
    static void mirrorTableByKeyField(const KDSTable &source, KDSTable target);
    /// Puts the record at the position: a created one is inserted there (appended when the table is
    /// shorter), a found one is moved there from where it is.
    static void placeAt(KDSTable table, const KDSRecord &record, bool created, int position);
};
