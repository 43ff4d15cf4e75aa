#include "bench_process.h"

#include "foundation/country_detector.h"
#include "foundation/write_guard_service.h"
#include "platform/http_client.h"

#include <stdexcept>

BenchProcess::BenchProcess() = default;
BenchProcess::~BenchProcess() = default;

docdb::Database& BenchProcess::db() {
    if (!db_) throw std::logic_error("the bench opened no database");
    return *db_;
}

void BenchProcess::useDatabase(std::shared_ptr<docdb::Client> client) {
    if (client) db_.emplace(std::move(client));
    else db_.reset();
}

platform::HttpClient& BenchProcess::http() {
    if (!http_) http_ = std::make_unique<platform::NetworkHttpClient>(clock_);
    return *http_;
}

CountryDetector& BenchProcess::country() {
    // No lookup service: the locale decides at once, as on a till without them.
    if (!country_) country_ = std::make_unique<CountryDetector>(http(), clock_, QStringList(6, QString()));
    return *country_;
}

WriteGuardService& BenchProcess::guard() {
    if (!guard_) guard_ = std::make_unique<WriteGuardService>(clock_);
    return *guard_;
}

BenchProcess& benchProcess() {
    // Never destroyed: the access manager must not outlive the event loop in a static destructor.
    static BenchProcess* process = new BenchProcess;
    return *process;
}
