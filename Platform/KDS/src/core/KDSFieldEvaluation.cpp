#include "KDSData_p.h"

namespace kdsp {

// Field expressions read as numbers when they are number literals ("25", ".5", "-.2"); anything the
// engine cannot evaluate reads as null, so that reading a field never throws.
QVariant evaluateFieldExpression(const RecordData &record, const QString &text)
{
    Q_UNUSED(record)
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? QVariant(value) : QVariant();
}

} // namespace kdsp
