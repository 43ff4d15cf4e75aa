// dorvik-server upgrade-store on a store of the form with one change log numbered by a single
// row: the store gets a log per enterprise, keeps every entry and number, and says so once.
#include "docdb/local_client.h"
#include "clock/clock.h"
#include "support/pg_test_cluster.h"
#include "support/test_util.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An exitCode of -1 means the command did not finish in time or did not start.
struct CommandRun {
    int exitCode = -1;
    QString out;
};

// Runs "upgrade-store" on the schema of pg and keeps its standard output. Standard error is
// forwarded to the test's own, so a failure's message shows in the test log and not in out.
CommandRun upgradeStore(const QTemporaryDir& dir, const docdb::store::PgSettings& pg) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith("DORVIK_")) env.remove(key);
    env.insert("DORVIK_CONFIG", dir.filePath("none.ini"));
    env.insert("DORVIK_SERVER_DATABASE", pg.conninfo);
    env.insert("DORVIK_SERVER_SCHEMA", pg.schema);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(DORVIK_SERVER_EXE), {"upgrade-store"});
    CommandRun r;
    if (!p.waitForFinished(60'000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

}  // namespace

TEST(StoreUpgrade, TheServersCommandGivesAnOlderStoreItsLogsAndKeepsEveryEntry) {
    if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
    QTemporaryDir dir;
    const docdb::store::PgSettings pg = testpg::freshSchema();
    platform::SystemClock clock;
    {
        // Three commits of one write each, c0 to c2, give the log the entries 1 to 3 that the
        // upgrade has to keep.
        auto db = docdb::LocalClient::openShared(pg, clock, docdb::LocalClient::OthersCommits::Ignored);
        for (int i = 0; i < 3; ++i)
            await(db->commit({docdb::Write{docdb::Write::Kind::Set, QStringLiteral("commandes/c%1").arg(i),
                                           docdb::Map{{"i", i}}, {}}},
                             docdb::newOperationId()));
    }
    // Turns the filled store into the older form, after the block above has let go of its handle.
    testpg::toSingleRowChangeLog(pg);

    const CommandRun first = upgradeStore(dir, pg);
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("per enterprise")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("3 entries")) << first.out.toStdString();
    // A repeated run must succeed as well, but report that the store already has the current form.
    const CommandRun second = upgradeStore(dir, pg);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.out.contains("of this version's form")) << second.out.toStdString();

    auto db = docdb::LocalClient::openShared(pg, clock, docdb::LocalClient::OthersCommits::Ignored);
    // The last number survives the upgrade: three commits, so 3.
    EXPECT_EQ(db->lastSequence(), 3);
    docdb::ChangeLogQuery q;
    // The bound is exclusive: after 1 come entry 2, for c1, and entry 3, for c2.
    q.afterSequence = 1;  // a device that had seen the first commit
    const auto page = db->readChangesNow(q);
    // Stops the test here on a wrong count, since the next lines index both entries.
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].path, "commandes/c1");
    EXPECT_EQ(page.entries[1].sequence, 3);
    // A new commit must continue the kept numbering with 4; a log that restarted its count would
    // give a number devices have already passed.
    await(db->commit({docdb::Write{docdb::Write::Kind::Set, "commandes/c3", docdb::Map{{"i", 3}}, {}}},
                     docdb::newOperationId()));
    EXPECT_EQ(db->lastSequence(), 4);
}
