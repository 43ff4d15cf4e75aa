// Sessions of the shared server's accounts: what ends them, and who may make a phone account.
#include "backend_fixture.h"
#include "docdb/value_codec.h"
#include "raw_http_client.h"

#include <QWebSocket>

#include <functional>

using docdb::Map;
using docdb::Value;

namespace {

// A device on the live feed, signed in with an id token.
struct FeedDevice {
    FeedDevice(quint16 port, const QString& idToken) {
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& m) { messages << docdb::codec::decodeWire(m).toMap(); });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/db/feed").arg(port)));
        if (!spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return;
        socket.sendBinaryMessage(docdb::codec::encodeWire(Value(Map{{"token", idToken}, {"after", qint64(-1)}})));
        spinUntil([&] { return !messages.isEmpty() || closed; });
    }
    bool welcomed() const { return !messages.isEmpty() && messages.first().value("hello") == Value(true); }
    QWebSocket socket;
    QList<Map> messages;
    bool closed = false;
};

}  // namespace

class SharedSessionsTest : public SharedServerTest {
protected:
    static inline const QString kPhone = QStringLiteral("+224 620 00 00 21");
    static inline const QString kEmail = QStringLiteral("224620000021@dorvik.test");

    int refreshStatus(const QString& refreshToken) { return post("auth/token", Map{{"refresh_token", refreshToken}}).status; }
};

// Each way an account's sessions end: the refresh and id tokens issued before stop working,
// and its live-feed socket is closed; a new sign-in (where the account is still there) works.
TEST_F(SharedSessionsTest, PasswordChangesResetsDeactivationAndDeletionEndEveryEarlierSession) {
    const auto manager = makeUser("224620000099@dorvik.test", "boss-123", "E1", Map{{"code", "000001"}, {"is_root", true}});
    struct Case {
        const char* name;
        std::function<void(const platform::AuthUser& target, const QString& refresh)> end;
        QString passwordAfter;  // empty: the account can no longer sign in
    };
    const std::vector<Case> cases = {
        {"password change on the device",
         [&](const platform::AuthUser&, const QString& refresh) {
             const ApiReply r = post("auth/password", Map{{"refresh_token", refresh}, {"password", "secret-2"}});
             ASSERT_EQ(r.status, 200);
             EXPECT_EQ(refreshStatus(field(r, "refresh_token")), 200) << "the changing device goes on";
         },
         "secret-2"},
        {"reset with a verified number",
         [&](const platform::AuthUser&, const QString&) {
             const QString proof = verifiedToken(kPhone, true);
             const ApiReply r = post("user/reset-password", Map{{"verification_token", proof}, {"phone_number", kPhone},
                                                                {"password", "secret-3"}, {"password_confirmation", "secret-3"}});
             ASSERT_EQ(r.status, 200) << docdb::json::write(r.body).toStdString();
         },
         "secret-3"},
        {"reset by a manager",
         [&](const platform::AuthUser&, const QString&) {
             const ApiReply r = post("user/reset-password", Map{{"email", kEmail}, {"password", "secret-4"}, {"password_confirmation", "secret-4"}},
                                     tokenFor(manager));
             ASSERT_EQ(r.status, 200) << docdb::json::write(r.body).toStdString();
         },
         "secret-4"},
        {"deactivation",
         [&](const platform::AuthUser& target, const QString&) {
             ASSERT_EQ(post("user/logout", Map{{"user", target.uid}, {"status", false}}, tokenFor(manager)).status, 200);
         },
         "secret-1"},
        {"deletion of the account",
         [&](const platform::AuthUser&, const QString& refresh) {
             ASSERT_EQ(post("auth/delete", Map{{"refresh_token", refresh}}).status, 200);
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (const auto left = admin->byEmail(kEmail)) {
            admin->deleteByEmail(kEmail);
            await(docdb::Database(db).doc("utilisateurs/" + left->uid).remove());
        }
        const auto target = makeUser(kEmail, "secret-1", "E1", Map{{"telephone", kPhone}});
        const ApiReply first = signIn(kEmail, "secret-1");
        const ApiReply second = signIn(kEmail, "secret-1");  // another till of the same user
        ASSERT_EQ(first.status, 200);
        const QString idToken = field(second, "id_token");
        FeedDevice listening(server->feedPort(), idToken);
        ASSERT_TRUE(listening.welcomed());

        c.end(target, field(first, "refresh_token"));

        const int refreshed = refreshStatus(field(second, "refresh_token"));
        EXPECT_TRUE(refreshed == 401 || (c.passwordAfter.isEmpty() && refreshed == 400)) << refreshed;  // 400: no such account
        EXPECT_TRUE(spinUntil([&] { return listening.closed; })) << "the feed socket stays open";
        EXPECT_FALSE(FeedDevice(server->feedPort(), idToken).welcomed());
        if (c.passwordAfter.isEmpty()) {
            EXPECT_EQ(signIn(kEmail, "secret-1").status, 400);
            continue;
        }
        const ApiReply again = signIn(kEmail, c.passwordAfter);
        ASSERT_EQ(again.status, 200);
        EXPECT_EQ(refreshStatus(field(again, "refresh_token")), 200);
    }
}

// Someone who made an account for another person's number loses it when the holder registers
// the number; a phone account is no longer made without the number's proof.
TEST_F(SharedSessionsTest, APhoneAccountNeedsItsNumbersProofAndResumingItEndsEarlierSessions) {
    const Map bare{{"email", kEmail}, {"password", "taken-1"}};
    EXPECT_EQ(post("auth/sign-up", bare).status, 401);
    Map otherNumber = bare;
    otherNumber.insert("phone_number", "+224 620 00 00 22");
    otherNumber.insert("verification_token", verifiedToken("+224 620 00 00 22"));
    EXPECT_EQ(post("auth/sign-up", otherNumber).status, 401);
    EXPECT_FALSE(admin->byEmail(kEmail)) << "made without the number's proof";
    // Another address than the sign-in domain's proves nothing and needs nothing.
    EXPECT_EQ(post("auth/sign-up", Map{{"email", "owner@elsewhere.test"}, {"password", "secret-1"}}).status, 200);

    // An account made before, without proof, with its refresh token kept.
    const platform::AuthUser squatted = admin->createAccount(kEmail, "taken-1");
    const QString kept = server->tokenIssuer()->signRefresh(squatted);
    ASSERT_EQ(refreshStatus(kept), 200);

    const ApiReply resumed = post("user/register", Map{{"verification_token", verifiedToken(kPhone)}, {"phone_number", kPhone},
                                                        {"password", "mine-123"}});
    ASSERT_EQ(resumed.status, 409);
    EXPECT_TRUE(resumed.body.toMap().value("resumable").toBool());
    EXPECT_EQ(refreshStatus(kept), 401);
    EXPECT_EQ(signIn(kEmail, "taken-1").status, 400);
    EXPECT_EQ(signIn(kEmail, "mine-123").status, 200);

    // With its proof, the number's own sign-up goes through once.
    const QString kOther = QStringLiteral("224620000023@dorvik.test");
    Map proven{{"email", kOther}, {"password", "secret-1"}, {"phone_number", "+224620000023"}};
    proven.insert("verification_token", verifiedToken("+224620000023"));
    const ApiReply made = post("auth/sign-up", proven);
    ASSERT_EQ(made.status, 200);
    EXPECT_EQ(admin->byEmail(kOther)->uid, field(made, "uid"));
    EXPECT_EQ(post("auth/sign-up", proven).status, 400) << "made once";
}
