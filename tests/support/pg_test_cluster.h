#pragma once

#include "docdb/local_client.h"
#include "docdb/pg_engine.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A throwaway PostgreSQL server for the tests. When DORVIK_TEST_PG holds a connection string
// (scripts/test starts one cluster for the whole run) it is used; otherwise the first call
// makes a cluster in a temporary folder (initdb as an unprivileged user, a unix socket in that
// folder and no TCP port) and stops it when the process ends.
namespace testpg {

// Whether a server can be had: DORVIK_TEST_PG is set or initdb and pg_ctl are installed.
bool available();
// Why not, for the skip message.
QString unavailableReason();
// Whether any part of a PostgreSQL server is installed, even one the tests cannot start.
bool serverInstalled();

// The connection string; throws std::runtime_error when the cluster cannot be started.
QString conninfo();

// Settings of a fresh schema nobody else uses (several test processes share one cluster).
docdb::store::PgSettings freshSchema();

// Turns a store whose commits all went to the shared log back into the form before
// per-enterprise logs: one log, numbered by commit_head's single row.
void toSingleRowChangeLog(const docdb::store::PgSettings& settings);

// A cluster in a temporary folder, started when made and stopped when gone: the one above
// when DORVIK_TEST_PG is unset, or a test's own that it may stop and start again.
class Cluster {
public:
    // durableCommits: a commit is in the log before it returns, so that it outlives a crash of
    // the server (not of the machine); off, the last commits of a crash are lost, quicker.
    // Throws std::runtime_error when initdb or the start fails.
    explicit Cluster(bool durableCommits = false);
    ~Cluster();
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;
    void start();
    void stop();  // "pg_ctl stop -m immediate": as a crash would leave it
    const QString& conninfo() const;

private:
    struct Parts;
    std::unique_ptr<Parts> d_;
};

}  // namespace testpg

// The engines the database tests run on: the device's SQLite store and the shared server's
// PostgreSQL store (left out, with a skipped test saying so, only where PostgreSQL is not
// installed).
// Remote: a device of a shared server on PostgreSQL (its own test binary).
enum class Engine { Sqlite, Postgres, Remote };

inline std::vector<Engine> testEngines() {
    if (testpg::available()) return {Engine::Sqlite, Engine::Postgres};
    return {Engine::Sqlite};
}

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    switch (info.param) {
    case Engine::Sqlite: return "Sqlite";
    case Engine::Postgres: return "Postgres";
    case Engine::Remote: return "Remote";
    }
    return "Sqlite";
}

// A fresh engine per test on clock: in memory, or a schema of its own in the test cluster.
inline std::shared_ptr<docdb::LocalClient> openTestEngine(Engine e, platform::Clock& clock) {
    if (e == Engine::Sqlite) return docdb::LocalClient::openInMemory(clock);
    return docdb::LocalClient::openShared(testpg::freshSchema(), clock);
}
