#include "HostFolderCopy.h"

#include "HostException.h"
#include "HostSignals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

namespace {

constexpr qint64 c_nChunkSize = 1 << 16;

QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

void makeWritable(QFileDevice::Permissions extra, const QString &path)
{
    const QFileDevice::Permissions now = QFileInfo(path).permissions();
    if ((now & extra) != extra && !QFile::setPermissions(path, now | extra))
        throw HostException(QStringLiteral("cannot make \"%1\" writable").arg(path));
}

// A short write (the disk filled up, or the file reached the size limit, in the middle of a chunk) sets
// no error; the write of the rest fails with the system's reason. Answers that reason, empty when all
// of chunk is written.
QString writeAll(QFile &target, const QByteArray &chunk)
{
    qint64 written = 0;
    while (written < chunk.size()) {
        const qint64 n = target.write(chunk.constData() + written, chunk.size() - written);
        if (n <= 0)
            return target.error() == QFileDevice::NoError ? QStringLiteral("the write failed") : target.errorString();
        written += n;
    }
    return QString();
}

void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw HostException(QStringLiteral("cannot read \"%1\": %2").arg(from, source.errorString()));
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw HostException(QStringLiteral("cannot write \"%1\": %2").arg(to, target.errorString()));
    // a half-written copy would read as a broken sample later
    const auto fail = [&target, &to](const QString &reason) {
        target.remove();
        throw HostException(QStringLiteral("cannot write \"%1\": %2").arg(to, reason));
    };
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(c_nChunkSize);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            const QString reason = source.errorString();
            target.remove();
            throw HostException(QStringLiteral("cannot read \"%1\": %2").arg(from, reason));
        }
        const QString reason = writeAll(target, chunk);
        if (!reason.isEmpty())
            fail(reason);
    }
    if (!target.flush())
        fail(target.errorString());
    target.close();
    if (target.error() != QFileDevice::NoError)
        fail(target.errorString());
    makeWritable(QFileDevice::ReadOwner | QFileDevice::WriteOwner, to);
}

// Makes the folder, after the missing folders above it; a failure names the folder asked for and,
// when it is one above, the folder that is in the way.
void makeFolders(const QString &folder, const QString &wanted)
{
    if (QFileInfo(folder).isDir())
        return;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder)
        makeFolders(parent, wanted);
    const QString where = folder == wanted ? QString() : QStringLiteral("\"%1\": ").arg(folder);
    const int error = ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0 ? 0 : errno;
    if (error != 0 && error != EEXIST)
        throw HostException(QStringLiteral("cannot make the folder \"%1\": %2%3").arg(wanted, where, systemReason(error)));
    if (!QFileInfo(folder).isDir())
        throw HostException(QStringLiteral("cannot make the folder \"%1\": %2a file is in the way").arg(wanted, where));
    makeWritable(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner, folder);
}

// The path with its symbolic links resolved, also when its last parts do not exist yet.
QString resolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        rest = rest.isEmpty() ? QFileInfo(existing).fileName() : QString(QFileInfo(existing).fileName() + QLatin1Char('/') + rest);
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString base = canonical.isEmpty() ? existing : canonical;
    return rest.isEmpty() ? base : QDir::cleanPath(base + QLatin1Char('/') + rest);
}

} // namespace

bool HostFolderCopy::isWithin(const QString &path, const QString &folder, bool onlyItself)
{
    const QString resolved = resolvedPath(path);
    const QString resolvedFolder = resolvedPath(folder);
    return resolved == resolvedFolder || (!onlyItself && resolved.startsWith(resolvedFolder + QLatin1Char('/')));
}

// QDir::mkpath says only that it failed; making the folders one by one gives the reason
void HostFolderCopy::makeFolder(const QString &path)
{
    const QString wanted = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    makeFolders(wanted, wanted);
}

void HostFolderCopy::copy(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!QFileInfo(from).isDir())
        throw HostException(QStringLiteral("the sample project \"%1\" does not exist").arg(from));
    makeFolder(to);
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        HostSignals::throwIfReceived();
        const QString file = files.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        makeFolder(QFileInfo(target).path());
        copyFile(file, target);
    }
}
