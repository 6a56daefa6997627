/*
 * Turns tables into plain texts that a test can compare. dumpRows calls itself for nested tables,
 * and billQuantities reads just two columns of the bills in a job.
 */
#include "TableDump.h"

#include "KDSField.h"
#include "KDSRecord.h"
#include "PRXNameConsts.h"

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
            // Nested rows are joined with "/" and their values with "|": row 3 with the value A
            // and nested rows 1|x and 2|y becomes "3|A|1|x/2|y".
            values << dumpRows(field.asTable()).join(QLatin1Char('/'));
        }
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

QStringList billQuantities(const KDSModel &job)
{
    QStringList quantities;
    const KDSTable bills = job.findTable(dbnBusinessDB, ptnFBFXBQItem);
    // A job without the bill table gives an empty list.
    for (int i = 0; !bills.isNull() && i < bills.recordCount(); ++i)
        quantities.append(bills.record(i).asString(QStringLiteral("Code")) + QLatin1Char('=')
                          + QString::number(bills.record(i).asFloat(QStringLiteral("Quantity"))));
    return quantities;
}

} // namespace tkwtest
