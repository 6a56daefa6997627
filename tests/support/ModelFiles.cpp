#include "ModelFiles.h"

#include "KDSDatabase.h"
#include "KDSException.h"

#include <QTemporaryDir>

namespace tkwtest {

namespace {

bool notBuiltYet(const KDSException &e)
{
    return e.getMessage().contains(QStringLiteral("not built yet"));
}

} // namespace

bool saveModel(const KDSModel &model, const QString &path, QString *reason)
{
    try {
        model.saveToFile(path);
        return true;
    } catch (const KDSException &e) {
        if (!notBuiltYet(e))
            throw;
        if (reason)
            *reason = QStringLiteral("model files: %1").arg(e.getMessage());
        return false;
    }
}

bool modelFilesAvailable(QString *reason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("probe.KDS"));
    KDSModel probe = KDSModel::create();
    probe.addDatabase(QStringLiteral("BusinessDB"));
    if (!saveModel(probe, path, reason))
        return false;
    try {
        KDSModel::loadFromFile(path);
        return true;
    } catch (const KDSException &e) {
        if (!notBuiltYet(e))
            throw;
        if (reason)
            *reason = QStringLiteral("model files: %1").arg(e.getMessage());
        return false;
    }
}

} // namespace tkwtest
