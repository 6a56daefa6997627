#include "KDSModelFile.h"

#include "KDSException.h"
#include "VNOFileUtils.h"
#include "core/KDSLogCategories_p.h"
#include "io/KDSBinaryModelFormat_p.h"
#include "io/KDSJsonModelFormat_p.h"
#include "io/KDSModelFileRules_p.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

[[noreturn]] void cannotRead(const QString &path, const QString &what)
{
    throw KDSException(QStringLiteral("Cannot read the model file \"") % path % QStringLiteral("\": ") % what);
}

[[noreturn]] void cannotSave(const QString &path, const QString &what)
{
    throw KDSException(QStringLiteral("Cannot save the model file \"") % path % QStringLiteral("\": ") % what);
}

} // namespace

KDSModel KDSModelFile::load(const QString &path)
{
    const QString file = normalizePath(path);
    const QFileInfo info(file);
    if (!info.exists())
        cannotRead(file, QStringLiteral("the file does not exist"));
    if (info.isDir())
        cannotRead(file, QStringLiteral("it is a folder"));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        cannotRead(file, in.errorString());
    const qint64 size = in.size();
    if (size > kdsp::modelfile::c_nMaxFileSize)
        cannotRead(file, QStringLiteral("the file is larger than %1 bytes").arg(kdsp::modelfile::c_nMaxFileSize));
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = in.read(bytes.data() + got, size - got);
        if (n < 0)
            cannotRead(file, in.errorString());
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(static_cast<int>(got));
    KDSModel model = fromBytes(bytes, file);
    qCDebug(kdsp::kdsFileLog, "read %s (%d bytes)", qUtf8Printable(file), bytes.size());
    return model;
}

void KDSModelFile::save(const KDSModel &model, const QString &path, Format format)
{
    const QString file = normalizePath(path);
    if (file.isEmpty())
        cannotSave(file, QStringLiteral("no file name is given"));
    QByteArray bytes;
    try {
        bytes = toBytes(model, format);
    } catch (const KDSException &e) {
        cannotSave(file, e.getMessage());
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        cannotSave(file, out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString error = out.errorString();
        out.cancelWriting();
        cannotSave(file, error);
    }
    // atomically replace the old file with the new one; on failure the old file stays
    if (!out.commit())
        cannotSave(file, out.errorString());
    qCDebug(kdsp::kdsFileLog, "saved %s (%d bytes)", qUtf8Printable(file), bytes.size());
}

QByteArray KDSModelFile::toBytes(const KDSModel &model, Format format)
{
    if (model.isNull())
        throw KDSException(QStringLiteral("a null model cannot be written"));
    return format == Json ? kdsp::JsonModelFormat::write(*model.data()) : kdsp::BinaryModelFormat::write(*model.data());
}

KDSModel KDSModelFile::fromBytes(const QByteArray &bytes, const QString &sourceName)
{
    if (bytes.isEmpty())
        cannotRead(sourceName, QStringLiteral("the file is empty"));
    if (kdsp::BinaryModelFormat::detect(bytes))
        return KDSModel(kdsp::BinaryModelFormat::read(bytes, sourceName));
    if (kdsp::JsonModelFormat::detect(bytes))
        return KDSModel(kdsp::JsonModelFormat::read(bytes, sourceName));
    cannotRead(sourceName, QStringLiteral("it is no model file (neither the binary format nor JSON)"));
}
