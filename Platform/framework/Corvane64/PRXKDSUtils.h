#pragma once

#include "KDSModel.h"
#include "KDSTable.h"
#include "prx_export.h"

#include <QString>
#include <QVariant>

class PRXThreadPool;

/// Model utilities of the framework.
class PRX_EXPORT PRXKDSUtils
{
public:
    /// Writes the model to the file ("\" is taken as a separator), atomically: a failed save leaves the
    /// old file whole. Throws KDSException naming the file on failure or for a null model. The flag and
    /// the thread pool are accepted for the callers; the save runs on the calling thread.
    static void saveModelToFile(KDSModel model, const QString &fileName, bool isBackup, PRXThreadPool *pool = nullptr);
    /// In a code/content table (a bid node's PrjInfo), the first row whose Code is the code gets the
    /// value as its Content; nothing when no row has that code.
    static void setOptionTblValueByCode(KDSTable table, const QString &code, const QVariant &value);
};
