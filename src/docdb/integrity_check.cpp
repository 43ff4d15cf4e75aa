/*
 * Reads a database file through with SQLite's quick_check on a separate thread and keeps the
 * outcome for whoever asks. The constructor starts run(), which calls check() and passes the
 * report to finish(); that sets done_ and wakes the callers blocked in verdict(). The destructor
 * can end the reading early and then joins the thread. mutex_ guards the report, the flags and the
 * connection pointer, while stopping_ is atomic because SQLite's callback reads it without the
 * lock.
 */
#include "docdb/integrity_check.h"

#include <sqlite3.h>

namespace docdb {

// The thread starts in the body, when the other members are already initialised. The lambda holds
// its own copy of the file name, since the caller's may be gone before the check ends.
IntegrityCheck::IntegrityCheck(const QString& file, bool afterUncleanStop, std::function<void()> beforeCheck,
                               std::function<void()> ended) {
    thread_ = std::thread([this, file, afterUncleanStop, hold = std::move(beforeCheck), ended = std::move(ended)] {
        run(file, afterUncleanStop, hold, ended);
    });
}

IntegrityCheck::~IntegrityCheck() {
    {
        // Holding the lock keeps the connection open during the interrupt: check() clears reading_
        // under the same lock before closing it. The join comes after the lock is released,
        // because finish() needs it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (reading_) sqlite3_interrupt(reading_);
    }
    thread_.join();
}

bool IntegrityCheck::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

// Returns at once when the check has already ended. After a stopped check it returns the report
// without a result.
upkeep::IntegrityReport IntegrityCheck::verdict() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    ended_.wait(lock, [this] { return done_; });
    --waiting_;
    return report_;
}

int IntegrityCheck::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void IntegrityCheck::run(const QString& file, bool afterUncleanStop, const std::function<void()>& beforeCheck,
                         const std::function<void()>& ended) {
    if (beforeCheck) beforeCheck();
    const std::optional<QStringList> problems = check(file);
    upkeep::IntegrityReport r;
    if (problems) {
        r.checked = true;
        r.problems = *problems;
        r.ok = r.problems.isEmpty();
        if (!r.ok)
            qCritical("docdb: %s failed its integrity check; it is kept read-only: %s", qPrintable(file),
                      qPrintable(r.problems.join(QStringLiteral("; "))));
        else if (afterUncleanStop)
            qInfo("docdb: %s passed its integrity check after an unclean stop", qPrintable(file));
    }
    finish(std::move(r));
    if (ended) ended();
}

std::optional<QStringList> IntegrityCheck::check(const QString& file) {
    sqlite3* db = nullptr;
    QStringList problems;
    const int opened = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // A file the check cannot even open has failed it, as one it cannot read through.
        problems << QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite can hand back a connection even when opening fails, so it is closed here too,
        // after its message has been copied.
        sqlite3_close(db);
        return problems;
    }
    // The store's own connection may hold the file for a moment (its open, a checkpoint).
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, ("PRAGMA cache_size=-" + QByteArray::number(kCheckCacheKiB)).constData(), nullptr, nullptr, nullptr);
    // An interrupt only reaches a statement already running: the handler stops one that had
    // not started yet.
    sqlite3_progress_handler(db, 1, &IntegrityCheck::stopRequested, this);
    {
        std::lock_guard lock(mutex_);
        reading_ = db;
    }
    const QByteArray sql = "PRAGMA quick_check(" + QByteArray::number(upkeep::kMaxProblems) + ")";
    // Starts as busy so that the first attempt is made.
    int rc = SQLITE_BUSY;
    // A file kept busy is not a damaged one: only what the check reads counts against it.
    for (int attempt = 0; attempt < 3 && (rc & 0xff) == SQLITE_BUSY && !stopping_; ++attempt) {
        // Lines from an attempt that ended busy must not be counted again. The mask in the loop
        // condition reduces an extended code to its primary one: 517 & 0xff is 5, SQLITE_BUSY.
        problems.clear();
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                if (qstrcmp(line, "ok") != 0) problems << QString::fromUtf8(line);
            }
        // Covers a failed prepare as well as a failed step. The statement is then null, which
        // sqlite3_finalize accepts.
        if (rc != SQLITE_DONE) problems << QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(s);
    }
    {
        std::lock_guard lock(mutex_);
        reading_ = nullptr;
    }
    sqlite3_close(db);
    // A check that reached its end keeps its result even if a stop was asked for meanwhile.
    if (stopping_ && rc != SQLITE_DONE) return std::nullopt;
    return problems;
}

// A nonzero return makes SQLite abandon the running statement.
int IntegrityCheck::stopRequested(void* check) { return static_cast<IntegrityCheck*>(check)->stopping_ ? 1 : 0; }

void IntegrityCheck::finish(upkeep::IntegrityReport report) {
    {
        std::lock_guard lock(mutex_);
        report_ = std::move(report);
        done_ = true;
    }
    ended_.notify_all();
}

}  // namespace docdb
