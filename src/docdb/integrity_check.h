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

// Pages the check's connection keeps, in KiB (SQLite's negative cache_size): it reads every
// page once, so a larger cache would only hold the file in the process's memory meanwhile.
constexpr int kCheckCacheKiB = 512;

// The quick check every open of a database file runs, on a thread and a read-only connection
// of its own: a large file takes seconds to read through (more from a cold disk), which the
// window's thread must not wait for at start-up. Writes wait for the verdict; reads need not.
//
// Threads: the check's thread touches only its own connection and, under mutex_, the fields
// below; everything else (the store, its connection, whoever waits) stays on the caller's side,
// which learns of the end from verdict()/done() or from ended.
class IntegrityCheck {
public:
    // beforeCheck, when set, runs on the check's thread before it reads (tests hold it there).
    // ended, when set, runs on the check's thread once done() holds, stopped or not, before
    // the thread ends (the destructor waits for it): it must only post, never call back in.
    IntegrityCheck(const QString& file, bool afterUncleanStop, std::function<void()> beforeCheck = {},
                   std::function<void()> ended = {});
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
    void run(const QString& file, bool afterUncleanStop, const std::function<void()>& beforeCheck,
             const std::function<void()>& ended);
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
