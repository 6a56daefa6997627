/*
 * Hands out one shared ini object per absolute path from a mutex-guarded registry, and builds the
 * section and key names under which template hashes are kept.
 */
#include "PRXConfigIniUtils.h"

#include "PRXIniFile.h"
#include "VNOFileUtils.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

struct Registry
{
    std::mutex mutex;
    // Weak, so the registry keeps no object alive; it goes when its last holder lets go.
    QHash<QString, std::weak_ptr<PRXIniFile>> files;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

std::shared_ptr<PRXIniFile> PRXConfigIniUtils::open(const QString &fileName)
{
    const QString path = QFileInfo(normalizePath(fileName)).absoluteFilePath();
    Registry &r = registry();
    // Held through lookup and insertion, so two threads opening one path cannot create two
    // objects.
    const std::lock_guard<std::mutex> lock(r.mutex);
    std::shared_ptr<PRXIniFile> file = r.files.value(path).lock();
    if (!file) {
        file = std::make_shared<PRXIniFile>(path);
        r.files.insert(path, file);
    }
    // forget the files nobody holds any more
    for (auto it = r.files.begin(); it != r.files.end();) {
        if (it.value().expired())
            it = r.files.erase(it);
        else
            ++it;
    }
    return file;
}

QString PRXConfigIniUtils::bidSection()
{
    return QStringLiteral("Bid");
}

QString PRXConfigIniUtils::jobSection(int jobID)
{
    return QStringLiteral("Job%1").arg(jobID);
}

QString PRXConfigIniUtils::templateHashKey()
{
    return QStringLiteral("TemplateHash");
}
