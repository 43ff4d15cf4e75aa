/*
 * Creates folders and files through POSIX calls that take the mode at creation, because a chmod
 * afterwards would leave a moment in which others could open them. The umask can only take bits
 * away from that mode. Replacing a file builds on exclusive creation: the bytes are written and
 * synced under a temporary name, then renamed into place. No state is kept between calls.
 */
#include "docdb/owner_only_files.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace docdb::owner_only {

namespace {
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// write() may take fewer bytes than asked, so the loop resumes at done: if 4096 of 10000 bytes
// went out, the next call offers 5904. A signal's EINTR is retried.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}
}  // namespace

bool makeFolder(const QString& path) {
    // Cleaning first resolves ".." and doubled slashes, so "/data//x/../docs" creates /data and
    // /data/docs, never /data/x.
    const QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Walk down from the root, creating each missing level with the final mode.
    const QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        at += QLatin1Char('/') + part;
        // EEXIST also covers a plain file of that name; the stat after the loop rejects it.
        if (::mkdir(native(at).constData(), kFolderMode) == 0 || errno == EEXIST) continue;
        struct stat st {};  // e.g. EACCES on a level that exists but is not ours
        if (::stat(native(at).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    struct stat st {};
    if (::stat(native(abs).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & 0777) != kFolderMode && st.st_uid == ::geteuid()) ::chmod(native(abs).constData(), kFolderMode);
    return true;
}

void narrowFile(const QString& path) {
    struct stat st {};
    const QByteArray p = native(path);
    if (::stat(p.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != kFileMode)
        ::chmod(p.constData(), kFileMode);
}

bool prepareDatabaseFile(const QString& path) {
    // Without O_TRUNC existing content stays; the mode argument counts only for a new file, hence
    // the fchmod.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0) return false;
    ::fchmod(fd, kFileMode);
    ::close(fd);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) narrowFile(path + QLatin1String(suffix));
    return true;
}

bool createFile(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    // O_EXCL guarantees that this call made the file, so removing it cannot lose earlier data.
    if (!ok) ::unlink(native(path).constData());
    return ok;
}

bool replaceFile(const QString& path, const QByteArray& bytes) {
    // Same folder, hence same filesystem, as rename() requires.
    const QString tmp = path + QStringLiteral(".tmp-") + QString::number(::getpid());
    ::unlink(native(tmp).constData());  // left by a killed earlier save of this pid
    if (!createFile(tmp, bytes)) return false;
    if (::rename(native(tmp).constData(), native(path).constData()) != 0) {
        ::unlink(native(tmp).constData());
        return false;
    }
    // The rename itself survives a power cut once the folder is synced.
    const int dir = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace docdb::owner_only
