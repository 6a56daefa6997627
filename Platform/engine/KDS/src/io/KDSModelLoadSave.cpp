#include "KDSModel.h"

#include "KDSException.h"
#include "KDSModelFile.h"

void KDSModel::saveToFile(const QString &path, bool compress, bool encrypt) const
{
    // no caller asks for either; refusing is honest where ignoring the flag would not be
    if (compress || encrypt)
        throw KDSException(QStringLiteral("Cannot save the model file \"%1\": %2 model files are not supported")
                               .arg(path, compress ? QStringLiteral("compressed") : QStringLiteral("encrypted")));
    KDSModelFile::save(*this, path, KDSModelFile::Binary);
}

KDSModel KDSModel::loadFromFile(const QString &path)
{
    return KDSModelFile::load(path);
}
