/*
 * Saves a model to a normalised path and sets one value in a code/content table. A null model
 * raises an exception, while a null table is silently ignored.
 */
#include "PRXKDSUtils.h"

#include "KDSException.h"
#include "KDSRecord.h"
#include "VNOFileUtils.h"

namespace {
const QString c_sCodeField = QStringLiteral("Code");
const QString c_sContentField = QStringLiteral("Content");
} // namespace

void PRXKDSUtils::saveModelToFile(KDSModel model, const QString &fileName, bool, PRXThreadPool *)
{
    // Normalised before the null check so that the error message shows the path in its final form.
    const QString path = normalizePath(fileName);
    if (model.isNull())
        throw KDSException(QStringLiteral("there is no model to save to \"%1\"").arg(path));
    model.saveToFile(path);
}

void PRXKDSUtils::setOptionTblValueByCode(KDSTable table, const QString &code, const QVariant &value)
{
    if (table.isNull())
        return;
    for (int i = 0; i < table.recordCount(); ++i) {
        KDSRecord row = table.record(i);
        if (row.hasField(c_sCodeField) && row.asString(c_sCodeField) == code) {
            row.setValue(c_sContentField, value);
            // Stopping here leaves later rows with the same code unchanged.
            return;
        }
    }
}
