/*
 * Drives a till's RemoteAuthService against the shared server that the fixture starts, and checks
 * each step from both ends: what the till reports, and what the server's accounts and token issuer
 * then hold. The till keeps its session in a folder owned by the test class, so a second service
 * built on that folder stands for a restarted till. Time moves only when a test advances the fake
 * clock, which is how tokens run out and sign-ins grow old without waiting. The last test leaves
 * the till out and puts the issuer's two kinds of token to the server directly.
 */
#include "backend_fixture.h"

#include "clock/clock.h"
#include "platform/http_client.h"
#include "platform/remote_auth_service.h"

#include <QFile>

namespace {

// Gives back the code of the error thrown. A call that throws nothing yields a null string, so
// comparing it with an expected code fails instead of passing silently. Other exception types are
// not caught here.
QString codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const dorvik::Error& e) {
        return e.code();
    }
    return QString();
}

}  // namespace

// A device of the shared server signs in there: the accounts and the token key never leave it.
class SharedAccountsTest : public SharedServerTest {
protected:
    // The base goes first because device() needs a running server. A failed ASSERT in SetUp keeps
    // the test body from running.
    void SetUp() override {
        SharedServerTest::SetUp();
        ASSERT_TRUE(deviceDir.isValid());
    }
    // Two calls with the same name share folder and name, so the later service finds the session
    // the earlier one kept.
    std::unique_ptr<platform::RemoteAuthService> device(const QString& name = platform::AuthService::defaultName) {
        platform::RemoteAuthService::Options o;
        o.folder = deviceDir.path();
        o.name = name;
        o.apiBase = server->apiBaseUrl();
        return std::make_unique<platform::RemoteAuthService>(o, http, fake);
    }
    QTemporaryDir deviceDir;  // the till's own data folder, apart from the server's
    // The till's tokens age on the world's clock, which the tests move on.
    platform::NetworkHttpClient http{fake};
};

TEST_F(SharedAccountsTest, ASignInOnTheServerSurvivesARestartAndGivesTokensTheServerTakes) {
    const auto user = makeUser("224620000001@dorvik.test", "secret-1", "E1");
    auto till = device();
    EXPECT_EQ(codeOf([&] { await(till->signIn("224620000001@dorvik.test", "wrong-1")); }),
              QString(platform::AuthCode::WrongPassword));
    EXPECT_EQ(codeOf([&] { await(till->signIn("224620000009@dorvik.test", "secret-1")); }),
              QString(platform::AuthCode::UserNotFound));
    EXPECT_FALSE(till->currentUser());
    EXPECT_EQ(await(till->signIn("224620000001@dorvik.test", "secret-1")).uid, user.uid);
    const QString token = await(till->idToken());
    EXPECT_EQ(server->tokenIssuer()->verify(token).uid, user.uid);
    // The mask keeps the group-read and other-read bits; the result is empty when neither is set.
    EXPECT_EQ(QFile(till->sessionFilePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
        << "the kept refresh token is the owner's alone";

    // Started again: the session is there at once; a token near its end is renewed.
    till.reset();
    auto again = device();
    ASSERT_TRUE(again->currentUser());
    EXPECT_EQ(again->currentUser()->uid, user.uid);
    // A whole lifetime passes, so the token held so far has run out and idToken() has to renew it.
    fake.advance(qint64(platform::IdTokenSigner::lifetimeSeconds) * 1000);
    const QString renewed = await(again->idToken());
    EXPECT_EQ(server->tokenIssuer()->verify(renewed).uid, user.uid);

    // Deactivated on the server: the next renewal ends the session on the till.
    admin->revokeSessions(user.uid);
    // The token renewed above would still be valid, so the clock moves on again to make the till
    // ask the server.
    fake.advance(qint64(platform::IdTokenSigner::lifetimeSeconds) * 1000);
    EXPECT_EQ(codeOf([&] { await(again->idToken()); }), QString(platform::AuthCode::SessionRevoked));
    EXPECT_FALSE(again->currentUser());
    EXPECT_FALSE(QFile::exists(again->sessionFilePath()));
}

TEST_F(SharedAccountsTest, AccountsMadeOnATillLiveOnTheServerAndPasswordChangesNeedARecentSignIn) {
    // An address outside the sign-in domain: a phone account needs its number's proof.
    auto till = device();
    const platform::AuthUser made = await(till->createAccount("caisse2@elsewhere.test", "secret-1"));
    EXPECT_EQ(admin->byEmail("caisse2@elsewhere.test")->uid, made.uid);
    EXPECT_EQ(codeOf([&] { await(till->createAccount("caisse2@elsewhere.test", "secret-2")); }),
              QString(platform::AuthCode::EmailAlreadyInUse));

    fake.advance(10 * 60 * 1000);
    // Ten minutes after the sign-in it no longer counts as recent; reauthenticate() makes it
    // recent again for the same session.
    EXPECT_EQ(codeOf([&] { await(till->updatePassword("secret-2")); }), QString(platform::AuthCode::RequiresRecentLogin));
    await(till->reauthenticate("secret-1"));
    await(till->updatePassword("secret-2"));
    EXPECT_TRUE(till->currentUser()) << "the change ends the other sessions, not this one";
    EXPECT_EQ(codeOf([&] { admin->checkPassword("caisse2@elsewhere.test", "secret-1"); }),
              QString(platform::AuthCode::WrongPassword));
    EXPECT_EQ(admin->checkPassword("caisse2@elsewhere.test", "secret-2").uid, made.uid);

    await(till->deleteAccount());
    EXPECT_FALSE(till->currentUser());
    EXPECT_FALSE(admin->byEmail("caisse2@elsewhere.test"));
}

TEST_F(SharedAccountsTest, ARefreshTokenIsNoIdTokenAndTheOtherWayRound) {
    const auto user = makeUser("224620000003@dorvik.test", "secret-1", "E1");
    const auto& tokens = *server->tokenIssuer();
    const QString refresh = tokens.signRefresh(user);
    EXPECT_EQ(codeOf([&] { tokens.verify(refresh); }), QString(platform::AuthCode::InvalidIdToken));
    EXPECT_EQ(codeOf([&] { tokens.verifyRefresh(tokens.sign(user)); }), QString(platform::AuthCode::InvalidIdToken));
    docdb::Map body;
    body.insert("refresh_token", tokens.sign(user));
    // The same mix-up through the endpoint. The second insert replaces the value under the same
    // key, so only the kind of token differs between 401 and 200.
    EXPECT_EQ(post("auth/token", body).status, 401);
    body.insert("refresh_token", refresh);
    const ApiReply ok = post("auth/token", body);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(tokens.verify(field(ok, "id_token")).uid, user.uid);
}
