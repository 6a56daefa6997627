#include "TKWHTSyncRecords_p.h"

#include "KDSField.h"
#include "KDSTableSchema.h"
#include "PRXShareKDSUtils.h"

namespace {

const QString c_sFormboardIndexID = QStringLiteral("FormboardIndexID");

int keyOf(const KDSRecord &record)
{
    return record.asInteger(c_sFormboardIndexID);
}

} // namespace

TKWHTSyncRecords::Placed TKWHTSyncRecords::findOrCreateRecordById(const KDSRecord &source, KDSTable target)
{
    Placed placed;
    placed.record = target.findByID(source.id());
    if (placed.record.isNull()) {
        placed.record = target.newRecord();
        placed.record.setID(source.id());
        placed.created = true;
    }
    return placed;
}

TKWHTSyncRecords::Placed TKWHTSyncRecords::findOrAppendCopyById(const KDSRecord &source, KDSTable target)
{
    Placed placed = findOrCreateRecordById(source, target);
    if (placed.created) {
        placed.record.assign(source);
        target.append(placed.record);
    }
    return placed;
}

void TKWHTSyncRecords::copyRecordsById(const KDSTable &source, KDSTable target)
{
    if (source.isNull() || target.isNull())
        return;
    for (int i = 0; i < source.recordCount(); ++i) {
        const KDSRecord s = source[i];
        Placed placed = findOrAppendCopyById(s, target);
        if (!placed.created)
            placed.record.assign(s);
    }
}

void TKWHTSyncRecords::mirrorTableById(const KDSTable &source, KDSTable target)
{
    if (source.isNull() || target.isNull())
        return;
    copyRecordsById(source, target);
    deleteRecordsMissingInSource(target, source);
}

void TKWHTSyncRecords::deleteRecordsMissingInSource(KDSTable target, const KDSTable &source)
{
    if (source.isNull() || target.isNull())
        return;
    for (int i = target.recordCount() - 1; i >= 0; --i) {
        // a hook may have shortened the table meanwhile
        if (i >= target.recordCount())
            continue;
        if (source.findByID(target[i].id()).isNull())
            target.remove(i);
    }
}

void TKWHTSyncRecords::mirrorTableByKeyField(const KDSTable &source, KDSTable target)
{
    if (source.isNull() || target.isNull())
        return;
    for (int i = 0; i < target.recordCount();) {
        if (source.findByID(keyOf(target[i])).isNull())
            target.remove(i);
        else
            ++i;
    }
    for (int i = 0; i < source.recordCount(); ++i) {
        const KDSRecord s = source[i];
        const int key = keyOf(s);
        KDSRecord t = target.findByID(key);
        if (t.isNull()) {
            t = target.newRecord();
            t.assign(s);
            t.setValue(c_sFormboardIndexID, key);
            // the next apply looks this row up by the key as its id: without that id every apply would
            // append another copy; a taken id is left to the engine rather than refused
            t.setID(key > 0 && target.findByID(key).isNull() ? key : 0);
            target.append(t);
        }
        for (int f = 0; f < s.fieldCount(); ++f) {
            const KDSField from = s.fields(f);
            const KDSField to = t.findField(from.name());
            // the id stays the target's: it is what the key is looked up by
            if (to.isValid() && from.name().compare(target.schema().primaryKey(), Qt::CaseInsensitive) != 0)
                PRXShareKDSUtils::assignFieldOnlyValue(from, to, true, false, true);
        }
    }
}

void TKWHTSyncRecords::placeAt(KDSTable table, const KDSRecord &record, bool created, int position)
{
    if (created) {
        if (position >= table.recordCount())
            table.append(record);
        else
            table.insert(position, record);
        return;
    }
    // in a table already in order the record is there: no search for its position
    if (position < table.recordCount() && table[position] == record)
        return;
    const int from = record.recNo();
    if (from >= 0 && from != position && position < table.recordCount())
        table.move(from, position);
}
