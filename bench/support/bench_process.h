#pragma once

#include "clock/clock.h"
#include "docdb/database.h"
#include "platform/key_value_store.h"

#include <memory>
#include <optional>

class CountryDetector;
class WriteGuardService;
namespace platform {
class HttpClient;
}  // namespace platform

// What a bench process runs on, as the application holds it for its process: the clock (the
// system's unless a bench sets the busy shop's), the local store, the database under
// measurement, the write guard and the phone fields' country detection. Made on first use,
// kept to the end.
class BenchProcess {
public:
    BenchProcess();
    ~BenchProcess();
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;

    // Follows useClock(): services made before a bench sets its clock run on it too.
    platform::Clock& clock() { return clock_; }
    void useClock(platform::Clock* clock) { clock_.current = clock; }  // nullptr: the system's
    platform::KeyValueStore& store() { return store_; }
    // Throws when no database is in use.
    docdb::Database& db();
    void useDatabase(std::shared_ptr<docdb::Client> client);  // nullptr: none
    platform::HttpClient& http();
    CountryDetector& country();
    WriteGuardService& guard();

private:
    struct Following : platform::Clock {
        platform::Clock* current = nullptr;
        mutable platform::SystemClock system;
        platform::Clock& on() const { return current ? *current : system; }
        QDateTime now() const override { return on().now(); }
        std::unique_ptr<platform::Timer> singleShot(int ms, std::function<void()> callback) override {
            return on().singleShot(ms, std::move(callback));
        }
    };
    Following clock_;
    platform::KeyValueStore store_{clock_};
    std::optional<docdb::Database> db_;
    std::unique_ptr<platform::HttpClient> http_;
    std::unique_ptr<CountryDetector> country_;
    std::unique_ptr<WriteGuardService> guard_;
};

BenchProcess& benchProcess();
