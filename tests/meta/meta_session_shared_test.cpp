// The login sessions on the shared server, both engines: the user who started one reads it, no
// one else does, and no device writes a session or a waiting token.
#include "meta_fixture.h"

using docdb::Map;
using docdb::Value;
using namespace docapi;

namespace {

// Adds nothing to the fixture; the separate name gives these access checks a suite of their own,
// run once per engine. The back end creates a session, then `get` and `commit` are tried under
// several users' tokens, and the store is read directly at the end.
class MetaSessionSharedTest : public MetaFixture {};

TEST_P(MetaSessionSharedTest, OnlyTheStartingUserReadsHisSessionAndNoDeviceWritesEither) {
    const Map started = await(ApiCallableFunctions(world.http(), [this]() -> QCoro::Task<QString> { co_return tokenFor(manager); })
                                  .call("startMetaFacebookOAuth", Map{{"boutiqueId", "sa"}}));
    const QString state = started.value("state").toString();
    // The state becomes the document id in the paths below, so an empty one would make the later
    // checks meaningless.
    ASSERT_FALSE(state.isEmpty());
    // Seeded directly in the store, since a write by a device is refused, as shown further down.
    seed("meta_facebook_user_tokens/" + state, Map{{"user_token", "user-token-1"}, {"uid", manager.uid}});
    const QString path = "meta_facebook_oauth_sessions/" + state;

    const Answer own = get(path, tokenFor(manager));
    ASSERT_EQ(own.status, 200) << own.error().toStdString();
    EXPECT_EQ(own.body.value("data").toMap().value("status"), Value("pending"));
    EXPECT_EQ(get(path, tokenFor(colleague)).status, 403) << "another user of the enterprise";
    EXPECT_EQ(get(path, tokenB).status, 403) << "a user of another enterprise";
    // Even the user who started the login cannot read the waiting token.
    EXPECT_EQ(get("meta_facebook_user_tokens/" + state, tokenFor(manager)).status, 403);

    // Carries the manager's own uid, so a refusal cannot be put down to a foreign one.
    const Map done{{"status", "success"}, {"uid", manager.uid}};
    // Overwriting, creating and deleting are tried separately, because a rule could allow one and
    // forbid another.
    EXPECT_EQ(commit({Write{Write::Kind::Set, path, done, {}}}, tokenFor(manager)).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Set, "meta_facebook_oauth_sessions/mine", done, {}}}, tokenFor(manager)).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, path, {}, {}}}, tokenFor(manager)).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Set, "meta_facebook_user_tokens/" + state, Map{{"user_token", "x"}}, {}}}, tokenFor(manager)).status, 403);
    // A 403 tells what was answered; reading the store shows that nothing changed.
    EXPECT_EQ(stored(path).value("status"), Value("pending"));
    EXPECT_EQ(stored("meta_facebook_user_tokens/" + state).value("user_token"), Value("user-token-1"));
}

INSTANTIATE_TEST_SUITE_P(Engines, MetaSessionSharedTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
