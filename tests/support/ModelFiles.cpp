/*
 * Turns the engine's KDSException on saving into a false result with its message; other exceptions
 * pass through.
 */
#include "ModelFiles.h"

#include "KDSException.h"

namespace tkwtest {

bool saveModel(const KDSModel &model, const QString &path, QString *error)
{
    try {
        model.saveToFile(path);
        return true;
    } catch (const KDSException &e) {
        // The caller may pass null when it does not need the reason.
        if (error)
            *error = e.getMessage();
        return false;
    }
}

} // namespace tkwtest
