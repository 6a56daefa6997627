/*
 * Turns the field names listed as indexed in a table's schema into index handles. Nothing is kept
 * here: the list is read from the schema on each call.
 */
#include "KDSIndexFiles.h"

#include "core/KDSData_p.h"

int KDSIndexFiles::count() const
{
    return d ? d->schema->indexFields.size() : 0;
}

KDSIndexFile KDSIndexFiles::item(int index) const
{
    if (!d || index < 0 || index >= d->schema->indexFields.size())
        return KDSIndexFile();
    // The schema lists indexes by field name, whereas KDSIndexFile works with the field's
    // position, hence the translation.
    return KDSIndexFile(d, d->schema->indexOf(d->schema->indexFields.at(index)));
}

KDSIndexFile KDSIndexFiles::find(const QString &fieldName) const
{
    if (!d)
        return KDSIndexFile();
    for (int i = 0; i < d->schema->indexFields.size(); ++i) {
        if (d->schema->indexFields.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return item(i);
    }
    return KDSIndexFile();
}
