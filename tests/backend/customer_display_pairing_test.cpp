// Remote customer displays through the back end: a till publishes, a display pairs with the
// shop's code and follows its state, a manager ends the displays or replaces the code.
#include "backend_fixture.h"
#include "customer_display/customer_display_remote_state.h"
#include "customer_display/customer_display_session_service.h"
#include "customer_display/customer_display_snapshot.h"
#include "platform/http_client.h"
#include "raw_http_client.h"
#include "session/session_user_source.h"

using docdb::Map;
using docdb::Value;

namespace {

// What a remote display says to the back end, from an address of its own.
struct DisplayReply {
    int status = 0;
    // Stays empty when the answer has no blank line closing its headers.
    Map body;
    QString error() const { return body.value("error").toString(); }
};

// Plays both ends of a pairing. The till side uses CustomerDisplaySessionService, while the
// display side speaks plain HTTP and knows nothing but the code and the token it is given. The
// usual order is publish(), which yields the code, then pair(), which yields a token, then state()
// with that token.
class CustomerDisplayPairing : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The account comes first because its uid is needed for the till's user below, and its
        // token for the till's calls to the back end.
        manager = makeUser("m@dorvik.test", "secret-m", "E1");
        await(docdb::Database(db).doc("boutiques/A").set(Map{{"nom", "Boutique A"}, {"entreprise", Map{{"id", "E1"}}}}));
        user.setUser(Utilisateur::fromJson(manager.uid, Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}}));
    }

    DisplayReply call(const QByteArray& method, const QString& route, const QByteArray& body, const QString& bearer,
                      const QString& from = "127.0.0.1") {
        ::RawHttpClient c(quint16(QUrl(server->apiBaseUrl()).port()), QHostAddress(from));
        // "Connection: close" matters: waitClosed() below takes the end of the connection as the
        // end of the body.
        QByteArray head = method + " /api/" + route.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        // An empty bearer leaves the header out altogether, which is how a display pairs before it
        // has a token.
        if (!bearer.isEmpty()) head += "Authorization: Bearer " + bearer.toLatin1() + "\r\n";
        head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        c.send(head + body);
        DisplayReply r;
        r.status = c.status();
        // The body is cut out only after the connection has closed; earlier, part of it could
        // still be on its way.
        c.waitClosed();
        const qsizetype at = c.received.indexOf("\r\n\r\n");
        // The 4 skips the two line ends that separate headers from body.
        if (at >= 0) r.body = docdb::json::read(c.received.mid(at + 4)).toMap();
        return r;
    }
    DisplayReply pair(const QString& code, const QString& from = "127.0.0.1") {
        return call("POST", "customer-display/pair", docdb::json::write(Value(Map{{"code", code}})), {}, from);
    }
    DisplayReply state(const QString& token) { return call("GET", "customer-display/state", {}, token); }

    // The till publishes one state, as the feed does.
    QString publish(Map state) {
        // The session has to exist before a state is written to it. The code is returned because
        // it is what a display is told to type.
        const QString code = await(till.ensureSession(shop));
        await(till.writeState(std::move(state)));
        return code;
    }
    // The total serves as a marker: tests publish different totals and recognise by them which
    // publication a display is shown.
    Map cartState(qint64 total) {
        CustomerDisplaySnapshot s;
        s.updatedAt = fake.nowMs();
        s.total = total;
        return CustomerDisplayRemoteState::cart(shop, s, docdb::Array{Value(Map{{"nom", "Riz"}, {"quantite", 2}})});
    }
    QString idTokenOf(const platform::AuthUser& u) { return tokenFor(u); }

    platform::AuthUser manager;
    FixedSessionUserSource user;
    Boutique shop = Boutique::fromJson("A", Map{{"nom", "Boutique A"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}});
    // Declared after user, which it is given at construction, since members are initialised in
    // declaration order. The token callback captures this and reads manager when it is called; at
    // construction SetUp has not yet filled it.
    CustomerDisplaySessionService till{world.db(), world.guard(), world.kv(), world.clock, user,
                                       CustomerDisplaySessionService::Backend{world.http(), [this]() -> QCoro::Task<QString> {
                                           co_return idTokenOf(manager);
                                       }}};
};

}  // namespace

TEST_F(CustomerDisplayPairing, TheRightCodeGivesATokenThatReadsTheLastStateAndNoTokenIsKeptInTheClear) {
    const QString code = publish(cartState(2500));
    const DisplayReply paired = pair(code);
    ASSERT_EQ(paired.status, 200) << paired.error().toStdString();
    const QString token = paired.body.value("token").toString();
    // The token must decode to exactly 32 bytes, which take 43 base64url characters without
    // padding.
    EXPECT_EQ(QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
    // The till keeps its session id in the local key-value store, so this ties the display's
    // answer to the session the till is really writing.
    EXPECT_EQ(paired.body.value("sessionId").toString(), world.kv().read("customer_display_session_id").toString());
    EXPECT_EQ(paired.body.value("boutique_nom").toString(), "Boutique A");

    // Written after the pairing. Reading 4000 and not 2500 shows that the token follows the
    // session and does not carry a copy made when it was issued.
    await(till.writeState(cartState(4000)));
    const DisplayReply followed = state(token);
    ASSERT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body.value("state").toMap().value("mode").toString(), "cart");
    EXPECT_EQ(followed.body.value("state").toMap().value("total").toInt(), 4000);
    EXPECT_EQ(followed.body.value("devise").toString(), "GNF");
    EXPECT_TRUE(followed.body.value("lastStateAt").isInt());

    const auto tokens = await(docdb::Database(db).collection("customer_display_tokens").get()).docs();
    ASSERT_EQ(tokens.size(), 1u);
    // Neither the id nor the stored fields may give the token back, so reading this collection
    // does not yield something a display could present.
    EXPECT_NE(tokens[0].id(), token);
    EXPECT_FALSE(docdb::json::write(Value(tokens[0].data())).contains(token.toUtf8()));
    EXPECT_EQ(tokens[0].data().value("code").toString(), code);
    EXPECT_EQ(state("not-a-token").status, 401);
    EXPECT_EQ(state("").status, 401);
}

TEST_F(CustomerDisplayPairing, BadCodesAreRefusedAlikeAndTheSixthFailureOfAnAddressLocksItOut) {
    const QString code = publish(cartState(2500));
    // The real code is not known in advance, so the wrong one steps aside when both would be
    // 100000.
    const QString wrong = code == "100000" ? "100001" : "100000";
    // Four failures: a well-formed wrong code, one with a slash, which would split a document
    // path, one of letters and an empty one. The answers must be identical so that they do not
    // tell which kind of failure it was.
    for (const QString& bad : {wrong, QString("12/456"), QString("abcdef"), QString("")}) {
        const DisplayReply r = pair(bad, "127.0.0.2");
        EXPECT_EQ(r.status, 403) << bad.toStdString();
        EXPECT_EQ(r.error(), "invalid_code") << bad.toStdString();
    }
    EXPECT_EQ(pair(wrong, "127.0.0.2").error(), "invalid_code");  // the fifth
    // With the four failures of the loop and the one above, five are spent, so the sixth attempt
    // is refused before the correct code can help.
    const DisplayReply locked = pair(code, "127.0.0.2");
    EXPECT_EQ(locked.status, 429) << "the right code too";
    EXPECT_GT(locked.body.value("retry_after").toInt(), 500);
    EXPECT_EQ(pair(code, "127.0.0.3").status, 200) << "another address pairs";
    // Ten minutes end the lock: the right code that got 429 above is now accepted from the same
    // address.
    fake.advance(10LL * 60 * 1000);
    EXPECT_EQ(pair(code, "127.0.0.2").status, 200);
}

TEST_F(CustomerDisplayPairing, ACodeWhoseExpiryHasPassedIsRefused) {
    const QString code = publish(cartState(2500));
    // 2,592,000 seconds are 30 days, and one second more steps past the end. The LL suffix is
    // needed: the product in milliseconds, 2,592,000,000, does not fit a 32-bit signed integer.
    fake.advance(2'592'000LL * 1000 + 1000);
    EXPECT_EQ(pair(code).error(), "invalid_code");
    publish(cartState(100));  // publishing again renews it
    // The code from the first publication works again, so publishing after the expiry extended it
    // and did not replace it.
    EXPECT_EQ(pair(code).status, 200);
}

TEST_F(CustomerDisplayPairing, OnlyAManagerOfTheShopMayRevoke) {
    const QString code = publish(cartState(2500));
    // Each of the three accounts misses one condition: this one has the right shop but not the
    // role, the next has the role but another shop, and the last belongs to another enterprise.
    const platform::AuthUser livreur = makeUser("l@dorvik.test", "secret-l", "E1", Map{{"code", "111111"}, {"role", "Livreur"}, {"boutique", Map{{"id", "A"}}}});
    const platform::AuthUser elsewhere =
        makeUser("o@dorvik.test", "secret-o", "E1", Map{{"code", "222222"}, {"role", "Manager"}, {"boutique", Map{{"id", "B"}}}});
    const platform::AuthUser stranger = makeUser("s@dorvik.test", "secret-s", "E2");
    // Asks for the code to be renewed as well, so a request that slipped through would make the
    // pairing at the end fail.
    const Map body{{"boutiqueId", "A"}, {"code", code}, {"renewCode", true}};
    for (const auto& who : {livreur, elsewhere, stranger})
        EXPECT_EQ(post("customer-display/revoke", body, tokenFor(who)).status, 403) << who.email.toStdString();
    EXPECT_EQ(post("customer-display/revoke", body, "").status, 401);
    EXPECT_EQ(pair(code).status, 200) << "nothing was revoked";
}

TEST_F(CustomerDisplayPairing, ADisconnectEndsTheTokensAndTheCodeStillPairs) {
    const QString code = publish(cartState(2500));
    const QString first = pair(code).body.value("token").toString();
    // Ends the tokens issued so far but leaves the code alone, unlike renewPairingCode(), which
    // ends both.
    await(till.disconnectRemoteDisplays(shop));
    EXPECT_EQ(state(first).status, 401);
    const DisplayReply again = pair(code);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(state(again.body.value("token").toString()).status, 200);
    // The till's stored code is unchanged, so it goes on publishing under the one already handed
    // out.
    EXPECT_EQ(world.kv().read("customer_display_pairing_code_A").toString(), code);
}

TEST_F(CustomerDisplayPairing, ARenewalEndsTheOldCodeAndTheNextPublicationMakesANewOne) {
    const QString old = publish(cartState(2500));
    // Kept now because the publication after the renewal stores another session id under the same
    // key.
    const QString oldSession = world.kv().read("customer_display_session_id").toString();
    const QString token = pair(old).body.value("token").toString();
    await(till.renewPairingCode(shop));
    EXPECT_EQ(state(token).status, 401);
    EXPECT_EQ(pair(old).error(), "invalid_code");
    // Read before the next publication, so these marks come from the renewal itself.
    const Map oldDoc = await(docdb::Database(db).doc("customer_display_codes/" + old).get()).data();
    EXPECT_EQ(oldDoc.value("revoked"), Value(true));
    EXPECT_EQ(oldDoc.value("disconnectedByPos"), Value(true));

    const QString renewed = publish(cartState(100));
    EXPECT_NE(renewed, old);
    EXPECT_NE(world.kv().read("customer_display_session_id").toString(), oldSession);
    // Read again after publishing: the new state must go to the new code's document and leave the
    // revoked one as it was.
    EXPECT_EQ(await(docdb::Database(db).doc("customer_display_codes/" + old).get()).data().value("revoked"), Value(true))
        << "the old code is not written back to life";
    const DisplayReply paired = pair(renewed);
    ASSERT_EQ(paired.status, 200);
    EXPECT_EQ(state(paired.body.value("token").toString()).body.value("state").toMap().value("total").toInt(), 100);
}

// A code stored before its session was checked, naming another enterprise's session: its
// display is shown nothing of that cart.
TEST_F(CustomerDisplayPairing, ADisplayIsShownOnlyASessionOfItsCodesShop) {
    // Publishes a genuine cart of 2500 first, so that at the end the shop's own code can be shown
    // to work beside the stray one.
    const QString own = publish(cartState(2500));
    // One day ahead in milliseconds, so that the stray code is not refused merely for having
    // expired.
    const qint64 later = fake.nowMs() + 86'400'000;
    await(docdb::Database(db).doc("boutiques/B").set(Map{{"nom", "Boutique B"}, {"entreprise", Map{{"id", "E2"}}}}));
    await(docdb::Database(db).doc("customer_display_sessions/s-b").set(
        Map{{"boutiqueId", "B"}, {"status", "active"}, {"state", Map{{"mode", "cart"}, {"total", 777}}}}));
    // Chosen to differ from the shop's real code, whose document would otherwise be overwritten.
    const QString stray = own == "222222" ? "333333" : "222222";
    await(docdb::Database(db).doc("customer_display_codes/" + stray).set(
        Map{{"sessionId", "s-b"}, {"boutiqueId", "A"}, {"active", true}, {"expiresAt", docdb::Timestamp::fromMillis(later)}}));
    // Pairing succeeds, since the code is active and unexpired. The mismatch, a code of shop A
    // naming a session of shop B, is caught when the state is asked for.
    const DisplayReply paired = pair(stray);
    ASSERT_EQ(paired.status, 200);
    const DisplayReply followed = state(paired.body.value("token").toString());
    EXPECT_EQ(followed.status, 401);
    EXPECT_FALSE(followed.body.contains("state"));
    EXPECT_EQ(state(pair(own).body.value("token").toString()).body.value("state").toMap().value("total").toInt(), 2500)
        << "the shop's own code still shows its own cart";
}
