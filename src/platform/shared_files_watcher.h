#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace platform {

class Clock;
class Timer;

// Tells which shared file changed, from the folder's change notices: a write by rename shows as
// a change of the folder, an in-place write (a companion application's) as one of the file.
// Notices of one burst come out as one per name, about 50 ms after the first. Readers keep
// their polls as well, for folders that send no notices (network home folders).
class SharedFilesWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kCoalesceMs = 50;
    static constexpr int kRetryMs = 1000;  // while the folder does not exist yet

    SharedFilesWatcher(QString folder, Clock& clock, QObject* parent = nullptr);
    ~SharedFilesWatcher() override;

    // The writing process tells its own readers without waiting for the folder's notice.
    void notifyWritten(const QString& name);

signals:
    void changed(const QString& name);

private:
    struct Signature {
        qint64 inode = -1;
        qint64 size = -1;
        qint64 modifiedNs = -1;
        bool operator==(const Signature&) const = default;
    };
    static Signature signatureOf(const QString& path);
    bool watchFolder();
    void retryLater();
    void schedule();
    void flush();
    void rescan();
    void watchFile(const QString& name);

    QString folder_;
    Clock& clock_;
    QFileSystemWatcher fs_;
    std::unique_ptr<Timer> pending_;
    std::unique_ptr<Timer> retry_;
    QSet<QString> dirty_;
    bool rescanDue_ = false;
    QHash<QString, Signature> known_;
};

}  // namespace platform
