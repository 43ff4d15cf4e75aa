#pragma once

#include "docdb/store_upkeep.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

namespace docdb {

// The quick check every open of a database file runs, on a thread and a read-only connection
// of its own: a large file takes seconds to read through (more from a cold disk), which the
// window's thread must not wait for at start-up. Writes wait for the verdict; reads need not.
class IntegrityCheck {
public:
    // beforeCheck, when set, runs on the check's thread before it reads (tests hold it there).
    IntegrityCheck(const QString& file, bool afterUncleanStop, std::function<void()> beforeCheck = {});
    // Stops a check still running (its thread ends with no verdict) and waits for its thread.
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    bool done() const;
    // Waits for the check to end.
    upkeep::IntegrityReport verdict();
    // Callers waiting in verdict() now, for tests.
    int waiting() const;

private:
    void run(const QString& file, bool afterUncleanStop, const std::function<void()>& beforeCheck);
    // Problems found, or nullopt when stopped before the end.
    std::optional<QStringList> check(const QString& file);
    void finish(upkeep::IntegrityReport report);
    static int stopRequested(void* check);

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::atomic<bool> stopping_{false};
    int waiting_ = 0;
    sqlite3* reading_ = nullptr;  // the check's connection while it reads, to interrupt it
    upkeep::IntegrityReport report_;
    std::thread thread_;
};

}  // namespace docdb
