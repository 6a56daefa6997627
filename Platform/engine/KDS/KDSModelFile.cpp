#include "KDSModelFile.h"

#include "KDSException.h"
#include "VNOFileUtils.h"
#include "core/KDSLogCategories_p.h"
#include "io/KDSBinaryModelFormat_p.h"
#include "io/KDSJsonModelFormat_p.h"
#include "io/KDSModelFileRules_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotRead(const QString &path, const QString &what)
{
    throw KDSException(QStringLiteral("Cannot read the model file \"") % path % QStringLiteral("\": ") % what);
}

[[noreturn]] void cannotSave(const QString &path, const QString &what)
{
    throw KDSException(QStringLiteral("Cannot save the model file \"") % path % QStringLiteral("\": ") % what);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int defaultSync(int fd, bool folder)
{
    return folder ? ::fsync(fd) : ::fdatasync(fd);
}

std::atomic<KDSModelFile::SyncCall> g_sync{&defaultSync};
std::atomic<unsigned> g_saveCounter{0};

// Temporary files of a save are named "<file>.kdssave.<pid>.<n>" beside the file.
const QString c_sTempMarker = QStringLiteral(".kdssave.");

bool isOwnTempName(const QString &candidate, const QString &fileName)
{
    const QString prefix = fileName + c_sTempMarker;
    if (!candidate.startsWith(prefix))
        return false;
    const QStringRef rest = candidate.midRef(prefix.size());
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == rest.size() - 1)
        return false;
    for (int i = 0; i < rest.size(); ++i) {
        if (i != dot && !rest.at(i).isDigit())
            return false;
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes a temporary file of a save of this file that was killed. A save holds an exclusive lock on
// its temporary file from the moment it is created until it is renamed or removed, and the system drops
// the lock when the process ends; so a file whose lock can be taken belongs to no running save, of this
// process or another. Whatever cannot be checked stays.
void removeIfLeftOver(int folder, const QString &entry)
{
    const QByteArray name = QFile::encodeName(entry);
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named)) {
        ::unlinkat(folder, name.constData(), 0);
    }
    ::close(fd);
}

QStringList folderEntries(const QString &folderPath)
{
    return QDir(folderPath).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Removes the temporary files that saves of this file left behind when they were killed.
void removeLeftovers(int folder, const QString &folderPath, const QString &fileName)
{
    for (const QString &entry : folderEntries(folderPath)) {
        if (isOwnTempName(entry, fileName))
            removeIfLeftOver(folder, entry);
    }
}

class FolderHandle
{
public:
    explicit FolderHandle(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The temporary file of one save: created exclusively and locked, removed again unless committed.
class TempFile
{
public:
    TempFile(int folder, const QString &file, const QString &fileName)
        : m_folder(folder)
    {
        struct stat target;
        const QByteArray targetName = QFile::encodeName(fileName);
        const bool replacing = ::fstatat(folder, targetName.constData(), &target, 0) == 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = QFile::encodeName(fileName + c_sTempMarker + QString::number(::getpid()) + QLatin1Char('.')
                                       + QString::number(g_saveCounter.fetch_add(1)));
            m_fd = ::openat(folder, m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0) {
                if (errno == EEXIST)
                    continue;
                cannotSave(file, systemError(errno));
            }
            // a filesystem without locks leaves the file unlocked; the cleaning above then cannot take
            // the lock either and keeps every temporary file
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            struct stat opened;
            struct stat named;
            // the cleaning of another save may have removed the file between its creation and the lock
            if (::fstat(m_fd, &opened) == 0 && ::fstatat(folder, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
                && sameFile(opened, named)) {
                // the new file keeps the permissions of the one it replaces
                if (replacing)
                    ::fchmod(m_fd, target.st_mode & 07777);
                return;
            }
            ::close(m_fd);
            m_fd = -1;
        }
        cannotSave(file, QStringLiteral("no temporary file could be made beside it"));
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    int fd() const { return m_fd; }
    const QByteArray &name() const { return m_name; }
    /// Closes the file; errno is set when it answers false.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    void committed() { m_committed = true; }

private:
    int m_folder;
    int m_fd = -1;
    QByteArray m_name;
    bool m_committed = false;
};

} // namespace

KDSModelFile::SyncCall KDSModelFile::setSyncCall(SyncCall call)
{
    return g_sync.exchange(call ? call : &defaultSync);
}

struct KDSModelFile::Batch::Private
{
    // absolute paths, as load and save name the file whose leftovers they remove
    QSet<QString> files;
    // the folders to flush; guarded by g_batchMutex, as the saves on other threads add to them
    QStringList unflushed;
};

namespace {

// The open batches; their files are fixed when they are made, their unflushed folders change under it.
std::mutex g_batchMutex;
std::vector<KDSModelFile::Batch::Private *> g_batches;

KDSModelFile::Batch::Private *batchOf(const QString &absoluteFile)
{
    for (KDSModelFile::Batch::Private *batch : g_batches) {
        if (batch->files.contains(absoluteFile))
            return batch;
    }
    return nullptr;
}

bool inBatch(const QString &absoluteFile)
{
    std::lock_guard<std::mutex> lock(g_batchMutex);
    return batchOf(absoluteFile) != nullptr;
}

// True when an open batch of the file takes the flush of its folder over (a save that then fails only
// costs the batch a flush of a folder it did not change).
bool leaveFolderFlushToBatch(const QString &absoluteFile, const QString &folderPath)
{
    std::lock_guard<std::mutex> lock(g_batchMutex);
    KDSModelFile::Batch::Private *batch = batchOf(absoluteFile);
    if (!batch)
        return false;
    if (!batch->unflushed.contains(folderPath))
        batch->unflushed.append(folderPath);
    return true;
}

// Flushes the folders; answers the message of the first that failed, empty when all went.
QString flushFolders(const QStringList &folders)
{
    QString failure;
    for (const QString &folderPath : folders) {
        const FolderHandle folder(folderPath);
        const int answer = folder.fd() < 0 ? -1 : g_sync.load()(folder.fd(), true);
        if (answer != 0 && failure.isEmpty()) {
            failure = QStringLiteral("Cannot save the model files of the folder \"") % folderPath
                      % QStringLiteral("\": they were replaced, but the folder could not be flushed to the disk (")
                      % systemError(errno) % QStringLiteral(")");
        }
    }
    return failure;
}

} // namespace

KDSModelFile::Batch::Batch(const QStringList &files)
    : d(std::make_unique<Private>())
{
    QMap<QString, QSet<QString>> namesByFolder;
    const auto add = [this, &namesByFolder](const QFileInfo &info) {
        d->files.insert(info.absoluteFilePath());
        namesByFolder[info.absolutePath()].insert(info.fileName());
    };
    for (const QString &path : files) {
        const QFileInfo given(normalizePath(path));
        if (given.fileName().isEmpty())
            continue;
        add(given);
        if (given.isSymLink())
            add(QFileInfo(given.symLinkTarget()));
    }
    // the cleaning that the loads and saves of these files leave out, once per folder
    for (auto it = namesByFolder.cbegin(); it != namesByFolder.cend(); ++it) {
        const FolderHandle folder(it.key());
        if (folder.fd() < 0)
            continue;
        for (const QString &entry : folderEntries(it.key())) {
            const int marker = entry.lastIndexOf(c_sTempMarker);
            if (marker > 0 && it.value().contains(entry.left(marker)) && isOwnTempName(entry, entry.left(marker)))
                removeIfLeftOver(folder.fd(), entry);
        }
    }
    std::lock_guard<std::mutex> lock(g_batchMutex);
    g_batches.push_back(d.get());
}

KDSModelFile::Batch::~Batch()
{
    QStringList unflushed;
    {
        // a save that comes after this flushes its folder itself
        std::lock_guard<std::mutex> lock(g_batchMutex);
        g_batches.erase(std::remove(g_batches.begin(), g_batches.end(), d.get()), g_batches.end());
        unflushed.swap(d->unflushed);
    }
    const QString failure = flushFolders(unflushed);
    if (!failure.isEmpty())
        qCWarning(kdsp::kdsFileLog, "%s", qUtf8Printable(failure));
}

void KDSModelFile::Batch::flush()
{
    QStringList unflushed;
    {
        std::lock_guard<std::mutex> lock(g_batchMutex);
        unflushed.swap(d->unflushed);
    }
    const QString failure = flushFolders(unflushed);
    if (!failure.isEmpty())
        throw KDSException(failure);
}

namespace {

// The top-level "version" member of a JSON model text, found in the text's start as the engine
// writes it (before "databases"); false for anything else, which the caller loads whole.
bool versionFromJsonHead(const QByteArray &head, QString &version)
{
    const int databases = head.indexOf("\"databases\"");
    const int key = head.indexOf("\"version\"");
    const int second = key < 0 ? -1 : head.indexOf("\"version\"", key + 1);
    // an escape or a second "version" before the databases could make the loader read another
    // member than this scan: such a text is loaded whole
    if (key < 0 || databases < 0 || key > databases || head.trimmed().left(1) != "{"
        || head.left(databases).contains('\\') || (second >= 0 && second < databases))
        return false;
    int i = key + 9;
    while (i < head.size() && (head.at(i) == ' ' || head.at(i) == '\t' || head.at(i) == '\r' || head.at(i) == '\n'))
        ++i;
    if (i >= head.size() || head.at(i) != ':')
        return false;
    ++i;
    while (i < head.size() && (head.at(i) == ' ' || head.at(i) == '\t' || head.at(i) == '\r' || head.at(i) == '\n'))
        ++i;
    if (i >= head.size() || head.at(i) != '"')
        return false;
    const int end = head.indexOf('"', i + 1);
    if (end < 0 || head.mid(i + 1, end - i - 1).contains('\\'))
        return false;
    version = QString::fromUtf8(head.mid(i + 1, end - i - 1));
    return true;
}

} // namespace

QString KDSModelFile::readVersion(const QString &path)
{
    const QString file = normalizePath(path);
    QFile in(file);
    if (QFileInfo(file).isDir())
        cannotRead(file, QStringLiteral("it is a folder"));
    if (!in.open(QIODevice::ReadOnly))
        cannotRead(file, QFileInfo::exists(file) ? in.errorString() : QStringLiteral("the file does not exist"));
    const QByteArray head = in.read(kdsp::BinaryModelFormat::c_nHeaderSize + 4);
    if (!kdsp::BinaryModelFormat::detect(head)) {
        QString version;
        if (versionFromJsonHead(head + in.read(4096), version))
            return version;
        return load(file).version();
    }
    if (head.size() < kdsp::BinaryModelFormat::c_nHeaderSize + 4)
        cannotRead(file, QStringLiteral("the file ends inside its header"));
    const auto *p = reinterpret_cast<const uchar *>(head.constData()) + kdsp::BinaryModelFormat::c_nHeaderSize;
    const quint32 units = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    // a version is a short text: a huge count is a damaged file, not a reason to allocate
    if (units > 4096)
        cannotRead(file, QStringLiteral("the version text is %1 characters long").arg(units));
    const QByteArray text = in.read(qint64(units) * 2);
    if (text.size() != int(units) * 2)
        cannotRead(file, QStringLiteral("the file ends inside its version text"));
    QString version(int(units), Qt::Uninitialized);
    const auto *t = reinterpret_cast<const uchar *>(text.constData());
    for (int i = 0; i < int(units); ++i)
        version[i] = QChar(ushort(t[2 * i] | t[2 * i + 1] << 8));
    return version;
}

KDSModel KDSModelFile::load(const QString &path)
{
    const QString file = normalizePath(path);
    const QFileInfo info(file);
    if (!info.fileName().isEmpty() && !inBatch(info.absoluteFilePath())) {
        const FolderHandle folder(info.absolutePath());
        if (folder.fd() >= 0)
            removeLeftovers(folder.fd(), info.absolutePath(), info.fileName());
    }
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
    // a link is followed, so that the file it leads to is replaced and the link stays
    const QFileInfo given(file);
    const QFileInfo info(given.isSymLink() ? given.symLinkTarget() : file);
    const QString folderPath = info.absolutePath();
    const QString fileName = info.fileName();
    if (fileName.isEmpty())
        cannotSave(file, QStringLiteral("no file name is given"));
    const FolderHandle folder(folderPath);
    if (folder.fd() < 0)
        cannotSave(file, QStringLiteral("the folder cannot be opened (%1)").arg(systemError(errno)));
    // a batch of the file has cleaned its folder already, and flushes it after the rename below
    const bool batched = leaveFolderFlushToBatch(info.absoluteFilePath(), folderPath);
    if (!batched)
        removeLeftovers(folder.fd(), folderPath, fileName);

    TempFile temp(folder.fd(), file, fileName);
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(temp.fd(), data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            cannotSave(file, n < 0 ? systemError(errno) : QStringLiteral("nothing more could be written"));
        data += n;
        left -= n;
    }
    // the file is on the disk before it replaces the old one, or the old one stays
    if (g_sync.load()(temp.fd(), false) != 0)
        cannotSave(file, QStringLiteral("the data could not be flushed to the disk (%1)").arg(systemError(errno)));
    if (!temp.close())
        cannotSave(file, systemError(errno));
    // atomically replace the old file with the new one; on failure the old file stays
    if (::renameat(folder.fd(), temp.name().constData(), folder.fd(), QFile::encodeName(fileName).constData()) != 0)
        cannotSave(file, systemError(errno));
    temp.committed();
    // the rename itself is only durable once the folder is flushed (by the batch of the file, if one is open)
    if (!batched && g_sync.load()(folder.fd(), true) != 0) {
        cannotSave(file, QStringLiteral("the file was replaced, but the folder could not be flushed to the disk (%1)")
                             .arg(systemError(errno)));
    }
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
