// The operator's "dorvik-server modules" on the shared server's database, as its own process:
// the owner's phone names the enterprise in whichever form it is typed or was stored.
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "clock/clock.h"
#include "support/pg_test_cluster.h"
#include "support/test_util.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The code stays -1 unless the process ended in time, so a hung or unstarted command matches
// neither the 0 nor the 1 the test expects.
struct Ran {
    int code = -1;
    QString out, err;
};

// Runs the server executable with "modules" ahead of args and waits for its end. Inherited DORVIK_
// variables are dropped first, so that settings of the machine running the test cannot steer the
// command.
Ran modulesCommand(const QTemporaryDir& dir, const docdb::store::PgSettings& pg, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith("DORVIK_")) env.remove(key);
    env.insert("DORVIK_CONFIG", dir.filePath("none.ini"));
    env.insert("DORVIK_SERVER_DATABASE", pg.conninfo);
    env.insert("DORVIK_SERVER_SCHEMA", pg.schema);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DORVIK_SERVER_EXE), QStringList{"modules"} + args);
    Ran r;
    // False after a minute or if the process never started; the second wait lets the killed
    // process end before its QProcess is destroyed.
    if (!p.waitForFinished(60'000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

TEST(ServerModulesCommand, TheOwnersPhoneNamesTheEnterpriseWithOrWithoutItsCountryCode) {
    if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
    QTemporaryDir dir;
    const docdb::store::PgSettings pg = testpg::freshSchema();
    platform::SystemClock clock;
    {
        // The inner block closes this store before any command runs on the same schema.
        auto store = docdb::LocalClient::openShared(pg, clock);
        docdb::Database db(store);
        // Registered by this version, and by an earlier one that kept the digits alone.
        await(db.doc("entreprises/E1").set(docdb::Map{{"nom", "Kaloum SARL"}, {"telephone", "+224620555101"}}));
        await(db.doc("entreprises/E2").set(docdb::Map{{"nom", "Ratoma SA"}, {"telephone", "224620555102"}}));
        store->closeForExit();
    }
    struct Case {
        QStringList args;
        const char* id;
        const char* field;
    };
    // Each case sets a different pair of enterprise and field, so the last loop can check them one
    // by one. "620555101" must find the stored "+224620555101", and "+224620555102" the stored
    // "224620555102".
    const std::vector<Case> cases = {
        {{"620555101", "+rh"}, "E1", "module_rh"},
        {{"+224 620 55 51 01", "+immo"}, "E1", "module_immo"},
        {{"620555102", "+camions"}, "E2", "module_camions"},
        {{"+224620555102", "+rh"}, "E2", "module_rh"},
    };
    for (const Case& c : cases) {
        const Ran r = modulesCommand(dir, pg, c.args);
        EXPECT_EQ(r.code, 0) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // The QString makes this a comparison of text, not of two char pointers.
        EXPECT_TRUE(r.out.contains(c.id == QString("E1") ? "Kaloum SARL" : "Ratoma SA")) << r.out.toStdString();
    }
    // Neither enterprise has this number: the command must exit with 1 and repeat the number on
    // standard error.
    const Ran unknown = modulesCommand(dir, pg, {"620555109", "+rh"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains("620555109")) << unknown.err.toStdString();

    auto store = docdb::LocalClient::openShared(pg, clock);
    docdb::Database db(store);
    // Read after all the runs, so a later command that cleared an earlier flag would show: E1 must
    // hold both module_rh and module_immo.
    for (const Case& c : cases)
        EXPECT_EQ(await(db.doc(QStringLiteral("entreprises/") + c.id).get()).get(c.field), docdb::Value(true)) << c.id << " " << c.field;
    store->closeForExit();
}
