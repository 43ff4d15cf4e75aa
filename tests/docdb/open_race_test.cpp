// Two connections opening one database file at the same moment (two instances, or the
// application and the stand-alone back end): neither may fail.
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs open() on `n` threads released together; returns the error texts.
std::vector<std::string> openTogether(int n, const std::function<void()>& open) {
    std::latch start(n);
    std::vector<std::string> errors(static_cast<size_t>(n));
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                open();
            } catch (const std::exception& e) {
                errors[size_t(i)] = e.what();
            }
        });
    }
    for (auto& t : threads) t.join();
    std::vector<std::string> out;
    for (auto& e : errors)
        if (!e.empty()) out.push_back(e);
    return out;
}

}  // namespace

TEST(DatabaseOpenRace, FreshFileOpenedTogether_AllOpensSucceed) {
    platform::SystemClock clock;
    for (int round = 0; round < 25; ++round) {
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath("dorvik.sqlite");
        const auto errors = openTogether(3, [&] { openApplicationDatabase(file, clock); });
        ASSERT_TRUE(errors.empty()) << "round " << round << ": " << errors.front();
    }
}

TEST(DatabaseOpenRace, NewIndexesDeclaredTogether_AllOpensSucceed) {
    platform::SystemClock clock;
    for (int round = 0; round < 25; ++round) {
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath("dorvik.sqlite");
        docdb::LocalClient::open(file, clock);  // an existing file without the application's indexes
        const auto errors = openTogether(3, [&] { openApplicationDatabase(file, clock); });
        ASSERT_TRUE(errors.empty()) << "round " << round << ": " << errors.front();
    }
}
