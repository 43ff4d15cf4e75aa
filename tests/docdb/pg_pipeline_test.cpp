// The shared store sends a batch's writes without waiting for each answer: a write the server
// refuses in the middle of them must still fail the whole batch, leave nothing of it behind
// and leave the store fit for the next one.
#include "local_client_fixture.h"
#include "clock/clock.h"
#include "support/wait_until.h"

#include <QEventLoop>
#include <QTimer>

using namespace docdb;

namespace {

Write set(const QString& path, const Map& data) { return Write{Write::Kind::Set, path, data, {}}; }
Write increment(const QString& path, qint64 by) {
    return Write{Write::Kind::Update, path, Map{{"n", FieldValue::increment(by)}}, {}};
}

}  // namespace

class PgPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        settings = testpg::freshSchema();
        client = LocalClient::openShared(settings, clock);
        await(client->commit({set("c/kept", Map{{"n", 1}})}, newOperationId()));
        // The server refuses the change-log entry of one document: a failure that comes back
        // only once later statements have been sent.
        sql = store::openPostgresEngine(settings);
        sql->exec(QStringLiteral("ALTER TABLE changes ADD CONSTRAINT refused CHECK (path <> 'c/refused') NOT VALID"));
    }
    std::vector<ChangeLogEntry> log() { return client->readChangesNow(ChangeLogQuery{}).entries; }

    platform::SystemClock clock;
    store::PgSettings settings;
    std::shared_ptr<LocalClient> client;
    std::unique_ptr<store::SqlEngine> sql;
};

TEST_F(PgPipelineTest, AWriteRefusedAmidTheBatchRollsItBackWhole) {
    struct Case {
        const char* name;
        std::vector<Write> writes;
    };
    // Refused before a read amid the batch (the key of a collection written for the first
    // time), and as the last write, whose failure is only seen at the commit.
    const std::vector<Case> cases = {
        {"before a read", {set("c/a", Map{{"n", 1}}), increment("c/kept", 5), set("c/refused", Map{{"n", 1}}),
                           set("fresh/b", Map{{"n", 2}})}},
        {"last", {set("c/a", Map{{"n", 1}}), increment("c/kept", 5), set("c/refused", Map{{"n", 1}})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = log();
        const QString opId = newOperationId();
        EXPECT_THROW(await(client->commit(c.writes, opId)), Error);
        EXPECT_FALSE(client->readNow("c/a"));
        EXPECT_FALSE(client->readNow("fresh/b"));
        EXPECT_EQ(client->readNow("c/kept")->value("n"), Value(1));
        EXPECT_EQ(log().size(), before.size());

        // Nothing of it was recorded, its operation id neither: once the server takes it, the
        // same delivery applies whole, numbered right after the last commit.
        sql->exec(QStringLiteral("ALTER TABLE changes DROP CONSTRAINT refused"));
        await(client->commit(c.writes, opId));
        EXPECT_EQ(client->readNow("c/kept")->value("n"), Value(6));
        EXPECT_TRUE(client->readNow("c/refused"));
        const auto after = log();
        ASSERT_EQ(after.size(), before.size() + c.writes.size());
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].sequence, qint64(i + 1));

        // A replay of it changes nothing.
        await(client->commit(c.writes, opId));
        EXPECT_EQ(client->readNow("c/kept")->value("n"), Value(6));
        EXPECT_EQ(log().size(), after.size());

        for (const char* path : {"c/a", "fresh/b", "c/refused"})
            await(client->commit({Write{Write::Kind::Delete, path, {}, {}}}, newOperationId()));
        await(client->commit({set("c/kept", Map{{"n", 1}})}, newOperationId()));
        sql->exec(QStringLiteral("ALTER TABLE changes ADD CONSTRAINT refused CHECK (path <> 'c/refused') NOT VALID"));
    }
}

TEST_F(PgPipelineTest, AnotherStoreHearsOnlyTheCommittedBatch) {
    auto other = LocalClient::openShared(settings, clock);
    std::vector<DocumentSnapshot> seen;
    other->listenDocument("c/kept", MetadataChanges::Exclude, [&](const DocumentSnapshot& s) { seen.push_back(s); }, {});
    const auto spin = [&](size_t n) { return waitUntil([&] { return seen.size() >= n; }, "the listener's snapshots"); };
    ASSERT_TRUE(spin(1));
    EXPECT_THROW(await(client->commit({increment("c/kept", 5), set("c/refused", Map{{"n", 1}})}, newOperationId())),
                 Error);
    await(client->commit({increment("c/kept", 2)}, newOperationId()));
    ASSERT_TRUE(spin(2));
    EXPECT_EQ(seen.back().get("n"), Value(3));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PgPipelineTest, ALostConnectionFailsTheBatchWholeAndTheNextOneReconnects) {
    store::PgSettings named = settings;
    const QString app = QStringLiteral("pipeline_%1").arg(settings.schema);
    named.conninfo += QStringLiteral(" application_name=%1").arg(app);
    auto own = LocalClient::openShared(named, clock);
    await(own->commit({set("c/before", Map{{"n", 1}})}, newOperationId()));
    // The server ends the store's connection (not its wake-up listener's) while it is idle:
    // the batch after it finds out at its first answer.
    sql->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '%1'"
                             " AND query NOT LIKE 'LISTEN%%'")
                  .arg(app));
    const QString opId = newOperationId();
    const std::vector<Write> batch{set("c/x", Map{{"n", 1}}), increment("c/before", 1)};
    EXPECT_EQ(codeOf([&] { await(own->commit(batch, opId)); }), Code::Unavailable);
    EXPECT_FALSE(client->readNow("c/x"));
    EXPECT_EQ(client->readNow("c/before")->value("n"), Value(1));
    await(own->commit(batch, opId));
    EXPECT_EQ(own->readNow("c/before")->value("n"), Value(2));
    EXPECT_TRUE(client->readNow("c/x"));
}
