/*
 * Turns raw folder and file notices into one changed signal per file name. Notices and
 * notifyWritten put names into dirty_, notices also set rescanDue_, and schedule starts a short
 * timer. When it fires, flush rescans if asked, which compares the files on disk with the
 * signatures in known_, and then emits the collected names in sorted order. While the folder can't
 * be watched, a retry timer keeps trying.
 */
#include "platform/shared_files_watcher.h"

#include "clock/clock.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace platform {

SharedFilesWatcher::SharedFilesWatcher(QString folder, Clock& clock, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), clock_(clock) {
    connect(&fs_, &QFileSystemWatcher::directoryChanged, this, [this](const QString&) {
        rescanDue_ = true;
        schedule();
    });
    connect(&fs_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // The name is marked directly, so it is reported even if the scan finds its signature
        // unchanged.
        dirty_.insert(QFileInfo(path).fileName());
        rescanDue_ = true;  // a file replaced by rename is no longer watched: the scan adds it again
        schedule();
    });
    if (!watchFolder()) retryLater();
}

SharedFilesWatcher::~SharedFilesWatcher() = default;

void SharedFilesWatcher::notifyWritten(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return;
    dirty_.insert(name);
    schedule();
}

SharedFilesWatcher::Signature SharedFilesWatcher::signatureOf(const QString& path) {
    struct stat st {};
    // A failed stat gives the all -1 signature, which differs from that of an existing file, so a
    // file that vanishes between listing and stat counts as changed.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
#ifdef Q_OS_MACOS
    const qint64 ns = qint64(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    const qint64 ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    // The inode tells a file replaced by rename from the old one even when size and time are
    // equal.
    return Signature{qint64(st.st_ino), qint64(st.st_size), ns};
}

bool SharedFilesWatcher::watchFolder() {
    // On failure known_ is still untouched, so the call can simply be repeated.
    if (!QFileInfo(folder_).isDir() || !fs_.addPath(folder_)) return false;
    // What is there already is the starting point, not a change.
    const QStringList names = QDir(folder_).entryList(QDir::Files);
    for (const QString& name : names) {
        known_.insert(name, signatureOf(folder_ + QLatin1Char('/') + name));
        watchFile(name);
    }
    return true;
}

void SharedFilesWatcher::retryLater() {
    retry_ = clock_.singleShot(kRetryMs, [this] {
        if (!watchFolder()) {
            retryLater();
            return;
        }
        // Files written before the folder could be watched are news to the readers.
        for (auto it = known_.cbegin(); it != known_.cend(); ++it) dirty_.insert(it.key());
        schedule();
    });
}

void SharedFilesWatcher::watchFile(const QString& name) {
    const QString path = folder_ + QLatin1Char('/') + name;
    if (!fs_.files().contains(path)) fs_.addPath(path);
}

void SharedFilesWatcher::schedule() {
    // The first notice fixes the deadline: notices at 0, 20 and 40 ms share the flush at about 50
    // ms, and steady writing can't keep putting it off.
    if (pending_ && pending_->isActive()) return;
    pending_ = clock_.singleShot(kCoalesceMs, [this] { flush(); });
}

void SharedFilesWatcher::rescan() {
    QSet<QString> present;
    const QStringList names = QDir(folder_).entryList(QDir::Files);  // hidden (temporary) files left out
    for (const QString& name : names) {
        present.insert(name);
        const Signature now = signatureOf(folder_ + QLatin1Char('/') + name);
        const auto it = known_.constFind(name);
        if (it == known_.cend() || !(*it == now)) dirty_.insert(name);
        known_.insert(name, now);
        watchFile(name);
    }
    // erase returns the next entry, so the iterator is advanced by hand only for files that are
    // kept.
    for (auto it = known_.begin(); it != known_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        dirty_.insert(it.key());  // removed: its readers see it missing
        it = known_.erase(it);
    }
}

void SharedFilesWatcher::flush() {
    if (rescanDue_) {
        rescanDue_ = false;
        rescan();
    }
    // The set is copied and emptied before emitting, so a name that a slot adds through
    // notifyWritten doesn't disturb the list being walked.
    QStringList names(dirty_.cbegin(), dirty_.cend());
    dirty_.clear();
    std::sort(names.begin(), names.end());
    for (const QString& name : names)
        if (!name.startsWith(QLatin1Char('.'))) emit changed(name);
}

}  // namespace platform
