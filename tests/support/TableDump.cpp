#include "TableDump.h"

#include "KDSField.h"
#include "KDSRecord.h"

namespace tkwtest {

QStringList dumpRows(const KDSTable &table)
{
    QStringList result;
    for (int i = 0; i < table.recordCount(); ++i) {
        const KDSRecord row = table.record(i);
        QStringList values{QString::number(row.id())};
        for (int f = 0; f < row.fieldCount(); ++f) {
            const KDSField field = row.fields(f);
            if (field.fieldKind() != fkTable) {
                values << field.asString();
                continue;
            }
            values << dumpRows(field.asTable()).join(QLatin1Char('/'));
        }
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

} // namespace tkwtest
