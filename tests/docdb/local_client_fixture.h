#pragma once

#include "docdb/database.h"
#include "docdb/local_client.h"
#include "support/error_code.h"
#include "support/pg_test_cluster.h"
#include "support/qstring_printer.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#ifdef DORVIK_TEST_REMOTE
#include "support/remote_server.h"
#endif

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Runs the fixture's TEST_P cases on every engine.
#define DOCDB_ON_EVERY_ENGINE(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::ValuesIn(testEngines()), engineName)

#ifdef DORVIK_TEST_REMOTE
// The same tests on a device of a shared server: db is the device's database (cache, outbox,
// live feed), client the server's store.
#undef DOCDB_ON_EVERY_ENGINE
#define DOCDB_ON_EVERY_ENGINE(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::Values(Engine::Remote), engineName)
#endif

// A store that outlives its clients, for the tests that close it and open it again: a file,
// or a schema of its own in the test cluster.
class ReopenableStore {
public:
    explicit ReopenableStore(Engine e) : engine_(e) {
        if (e != Engine::Sqlite) pg_ = testpg::freshSchema();
    }
    std::shared_ptr<docdb::LocalClient> open() const {
        return engine_ == Engine::Sqlite ? docdb::LocalClient::open(file(), clock_)
                                         : docdb::LocalClient::openShared(pg_, clock_);
    }
    // The store's own SQL, to count what it keeps.
    std::unique_ptr<docdb::store::SqlEngine> sql() const {
        return engine_ == Engine::Sqlite ? docdb::store::openSqliteEngine(file()) : docdb::store::openPostgresEngine(pg_);
    }

private:
    mutable platform::SystemClock clock_;
    QString file() const { return dir_.filePath(QStringLiteral("db.sqlite")); }
    Engine engine_;
    QTemporaryDir dir_;
    docdb::store::PgSettings pg_;
};

// A fresh engine per test, with the public references over it.
class LocalClientTest : public ::testing::TestWithParam<Engine> {
protected:
    platform::SystemClock clock;
#ifdef DORVIK_TEST_REMOTE
    // Inline: the store's tests declare its indexes as they go, after workers would have opened.
    std::unique_ptr<RemoteTestServer> remote = std::make_unique<RemoteTestServer>(RemoteTestServer::openPolicy(), 0);
    std::shared_ptr<docdb::LocalClient> client = remote->store;
    docdb::Database db{remote->connectedDevice()};
#else
    std::shared_ptr<docdb::LocalClient> client = openTestEngine(GetParam(), clock);
    docdb::Database db{client};
#endif
    bool shared() const { return GetParam() != Engine::Sqlite; }

    docdb::DocumentSnapshot get(const QString& path) { return await(db.doc(path).get()); }
    void set(const QString& path, const docdb::Map& data, const docdb::SetOptions& o = {}) {
        await(db.doc(path).set(data, o));
    }
    void update(const QString& path, const docdb::Map& data) { await(db.doc(path).update(data)); }
    std::vector<QString> ids(const docdb::Query& q) {
        std::vector<QString> out;
        const docdb::QuerySnapshot snap = await(q.get());
        for (const auto& d : snap.docs()) out.push_back(d.id());
        return out;
    }
    // Lets queued listener calls run (on a device, until it has heard back from the server).
    static void drain() {
#ifdef DORVIK_TEST_REMOTE
        if (RemoteTestServer::current()) EXPECT_TRUE(RemoteTestServer::current()->settle());
#endif
        settlePosted();
    }
};

