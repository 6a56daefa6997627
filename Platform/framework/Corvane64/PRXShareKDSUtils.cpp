/*
 * Loads model files and copies data between records or single fields. Record copies walk the
 * target's fields and look each one up in the source by name, so a field that only the source has
 * is passed over. The value-only methods go through copyValue, while assignRecordIgnore uses the
 * field's own assign and so carries more than the value. Missing input throws KDSException before
 * anything is written.
 */
#include "PRXShareKDSUtils.h"

#include "KDSException.h"
#include "KDSTable.h"
#include "VNOFileUtils.h"

namespace {

// The operation names the calling method in the message, as both record copies share this check.
void requireRecords(const KDSRecord &source, const KDSRecord &target, const char *operation)
{
    if (source.isNull() || target.isNull())
        throw KDSException(QStringLiteral("%1 needs a source and a target record").arg(QLatin1String(operation)));
}

// The target is passed by value yet written through: a KDSField acts as a handle to its record's
// field, not as a copy of the data.
void copyValue(const KDSField &source, KDSField target)
{
    if (source.isNull())
        target.setIsNull(true);
    else
        target.setValue(source.value());
}

// Gives an empty text for a record outside a table, which the caller reads as having no key to
// protect.
QString primaryKeyOf(const KDSRecord &record)
{
    const KDSTable table = record.table();
    return table.isNull() ? QString() : table.schema().primaryKey();
}

} // namespace

KDSModel PRXShareKDSUtils::loadKDSModel(const QString &fileName, bool, bool, bool, bool)
{
    // Normalised first, so that the existence check, the message and the load all use the same
    // path.
    const QString path = normalizePath(fileName);
    if (!fileExists(path))
        throw KDSException(QStringLiteral("the model file \"%1\" does not exist").arg(path));
    return KDSModel::loadFromFile(path);
}

void PRXShareKDSUtils::assignRecordOnlyValue(KDSRecord source, KDSRecord target, bool, bool, bool isCopyID)
{
    requireRecords(source, target, "assignRecordOnlyValue");
    // A record in a table must not take a key from the source on the way; a detached one may, and gets
    // its own id back afterwards.
    const QString key = primaryKeyOf(target);
    const int ownID = target.id();
    for (int i = 0; i < target.fieldCount(); ++i) {
        KDSField to = target.fields(i);
        if (to.fieldKind() == fkTable || (!key.isEmpty() && to.name().compare(key, Qt::CaseInsensitive) == 0))
            continue;
        const KDSField from = source.findField(to.name());
        if (!from.isValid() || from.fieldKind() == fkTable)
            continue;
        copyValue(from, to);
    }
    // A detached target with id 7 that picked up 3 from the source in the loop gets 7 back here.
    // With isCopyID it ends with 3, even if the two key fields have different names.
    if (isCopyID)
        target.setID(source.id());
    else if (target.id() != ownID)
        target.setID(ownID);
}

void PRXShareKDSUtils::assignRecordIgnore(KDSRecord source, KDSRecord target, const QStringList &ignoredFields, bool,
                                          bool, bool)
{
    requireRecords(source, target, "assignRecordIgnore");
    // A record assigned to itself is done already, so no field is assigned from itself.
    if (source == target)
        return;
    auto ignored = [&ignoredFields](const QString &name) {
        for (const QString &entry : ignoredFields) {
            if (!entry.isEmpty() && entry.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    // as KDSRecord::assign: a record in a table keeps its identity
    const QString keptKey = target.table().isNull() ? QString() : target.table().schema().primaryKey();
    for (int i = 0; i < target.fieldCount(); ++i) {
        KDSField to = target.fields(i);
        // The key is skipped even when the list does not name it. For a detached target keptKey is
        // empty, so the source's key is taken over.
        if (ignored(to.name()) || (!keptKey.isEmpty() && to.name().compare(keptKey, Qt::CaseInsensitive) == 0))
            continue;
        const KDSField from = source.findField(to.name());
        if (from.isValid())
            to.assign(from);
    }
}

void PRXShareKDSUtils::assignFieldOnlyValue(KDSField source, KDSField target, bool, bool, bool)
{
    if (!source.isValid() || !target.isValid())
        throw KDSException(QStringLiteral("assignFieldOnlyValue needs a source and a target field"));
    copyValue(source, target);
}

// The destination comes first here, the reverse of assignFieldOnlyValue, so swapped arguments
// would compile and copy the wrong way.
void PRXShareKDSUtils::copyFieldValue(KDSField destination, KDSField source, bool)
{
    if (!source.isValid() || !destination.isValid())
        throw KDSException(QStringLiteral("copyFieldValue needs a destination and a source field"));
    copyValue(source, destination);
}
