// A till of the shared server follows its own login session through the live feed, and never
// sees another user's.
#include "app_indexes/application_indexes.h"
#include "meta/meta_facebook_oauth_service.h"
#include "meta_fixture.h"
#include "support/remote_server.h"

using docdb::Map;
using docdb::Value;

namespace {

// Joins a shared server and one connected device, so that a change made on the server reaches the
// service through the feed alone. Each test gets its own server, built in `SetUp` and dropped in
// `TearDown`; `put` then plays the part of the back end.
class MetaSessionFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves `server` null; the body is not run, and the reset in `TearDown` does
        // nothing on a null pointer.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // The user's record is in place before the device connects under that uid.
        put("utilisateurs/" + server->uid, Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}, {"status", true}});
        device = server->connectedDevice();
    }
    void TearDown() override { server.reset(); }
    // Writes straight to the server's store, not through the device, and waits for the commit.
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // Declared before `server`, which is given a pointer to its settings and so must not outlive
    // it.
    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
    std::shared_ptr<docdb::remote::RemoteClient> device;
};

TEST_F(MetaSessionFeedTest, TheStartingUsersTillSeesThePagesOfferedThroughTheFeed) {
    put("meta_facebook_oauth_sessions/s-own", Map{{"uid", server->uid}, {"status", "pending"}});
    put("meta_facebook_oauth_sessions/s-other", Map{{"uid", "someone-else"}, {"status", "select_page"}});
    ScriptedCallable none;
    MetaFunctionsCaller caller(none);
    RefusingBrowser browser;
    MetaOAuthLauncher launcher(browser);
    FakeForeground foreground;
    MetaFacebookOAuthService oauth(caller, docdb::Database(device), launcher, foreground, world.clock);
    auto waiting = oauth.waitForSessionResult(QStringLiteral("s-own"));
    // Lets the wait settle on the "pending" session first, so that the next write arrives as a
    // change.
    ASSERT_TRUE(server->settle());
    put("meta_facebook_oauth_sessions/s-own",
        Map{{"uid", server->uid}, {"status", "select_page"}, {"pages", docdb::Array{Value(Map{{"id", "page-1"}, {"name", "Boutique Awa"}})}}});
    const std::optional<Map> session = await(std::move(waiting));
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(MetaFacebookOAuthService::pagesFromSession(*session).size(), 1);

    // Asked of the server itself, so the device's local copy cannot answer in its place.
    EXPECT_ANY_THROW(await(docdb::Database(device).doc("meta_facebook_oauth_sessions/s-other").get(docdb::Source::Server)))
        << "another user's session";
}

}  // namespace
