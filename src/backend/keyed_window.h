#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace platform {
class ServerStateDb;
}

namespace backend {

// The times (ms on the caller's clock) of one kind of event per key, within a sliding window:
// what the back end's rate limits count. Keys left with no time in the window are dropped
// by a sweep once many are tracked, so a flood of addresses cannot grow it without end.
// Shared (shareIn), the times are rows of the deployment's tables, named by the window: what
// one server counts, every server counts.
class KeyedWindow {
public:
    static constexpr qsizetype kSweepAbove = 4096;

    explicit KeyedWindow(qint64 windowMs) : windowMs_(windowMs) {}
    void shareIn(std::shared_ptr<platform::ServerStateDb> db, QString name);

    // The key's times still in the window, oldest first.
    const std::deque<qint64>& live(const QString& key, qint64 now);
    qsizetype count(const QString& key, qint64 now) { return qsizetype(live(key, now).size()); }
    void add(const QString& key, qint64 now);
    void forget(const QString& key);
    // When the oldest time leaves the window: the end of a refusal by count.
    qint64 freedAt(const QString& key, qint64 now) { return live(key, now).front() + windowMs_; }
    qsizetype trackedKeys() const { return times_.size(); }

    // Whole seconds from now until at, at least 1: a Retry-After.
    static int secsUntil(qint64 at, qint64 now);

private:
    void age(std::deque<qint64>& t, qint64 now) const;
    void sweep(qint64 now);

    qint64 windowMs_;
    QHash<QString, std::deque<qint64>> times_;
    std::shared_ptr<platform::ServerStateDb> shared_;
    QString name_;
    std::deque<qint64> read_;  // shared: the key's times last read
    qint64 sweptAt_ = 0;
};

// Until when each key is locked out (ms on the caller's clock); spent locks are dropped by a
// sweep once many are kept. Shared as KeyedWindow is.
class KeyedLocks {
public:
    void shareIn(std::shared_ptr<platform::ServerStateDb> db, QString name);
    // The end of the key's lock when it is still on at now.
    std::optional<qint64> until(const QString& key, qint64 now);
    void lock(const QString& key, qint64 until, qint64 now);
    void remove(const QString& key);
    qsizetype size() const { return locks_.size(); }

private:
    QHash<QString, qint64> locks_;
    std::shared_ptr<platform::ServerStateDb> shared_;
    QString name_;
};

}  // namespace backend
