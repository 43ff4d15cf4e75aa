// The till's remote display session and pairing code, on the embedded store and the fake clock.
#include "customer_display/customer_display_session_service.h"

#include "customer_display/customer_display_remote_state.h"
#include "customer_display/customer_display_snapshot.h"
#include "errors/error.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "platform/http_client.h"
#include "session/session_user_source.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// 30 days of 86,400 s are 2,592,000 s. The LL suffix makes the product 64-bit, as 2,592,000,000 ms
// does not fit in a signed 32-bit integer.
constexpr qint64 kThirtyDaysMs = 2'592'000LL * 1000;

// Runs the real session service and then reads back both places it writes to: the till's key-value
// store, which remembers the session and codes, and the two document collections that a paired
// display follows.
class RemoteSession : public ::testing::Test {
protected:
    TestWorld world;
    FixedSessionUserSource user{Utilisateur::fromJson("u1", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}})};
    CustomerDisplaySessionService service{world.db(), world.guard(), world.kv(), world.clock, user,
                                          CustomerDisplaySessionService::Backend{world.http(),
                                                                                []() -> QCoro::Task<QString> { co_return QString(); }}};
    Boutique shopA = shop("A", "https://cdn.test/a.png");
    Boutique shopB = shop("B", "");

    static Boutique shop(const QString& id, const QString& logo) {
        return Boutique::fromJson(id, Map{{"nom", "Boutique " + id}, {"devise", "GNF"}, {"logo", logo}, {"entreprise", Map{{"id", "E1"}}}});
    }
    QString stored(const QString& key) { return world.kv().read(key).toString(); }
    Map doc(const QString& path) { return await(world.db().doc(path).get()).data(); }
    QStringList ids(const QString& collection) {
        QStringList out;
        const docdb::QuerySnapshot all = await(world.db().collection(collection).get());
        for (const auto& d : all.docs()) out << d.id();
        return out;
    }
    // One publication as the feed makes it: the session first, then the state.
    QString publish(const Boutique& shop, Map state) {
        // writeState takes neither a shop nor a session, so ensureSession has to settle first
        // where the state will go.
        const QString code = await(service.ensureSession(shop));
        await(service.writeState(std::move(state)));
        return code;
    }
    Map idle(const Boutique& shop) {
        CustomerDisplaySnapshot s;
        s.updatedAt = world.clock.nowMs();
        return CustomerDisplayRemoteState::idle(shop, s);
    }
    // The lines are passed beside the snapshot, not inside it. The total of 2500 is only a sample
    // and is not worked out from them.
    Map cart(const Boutique& shop) {
        CustomerDisplaySnapshot s;
        s.updatedAt = world.clock.nowMs();
        s.total = 2500;
        return CustomerDisplayRemoteState::cart(shop, s, docdb::Array{Value(Map{{"nom", "Riz"}, {"quantite", 1}})});
    }
    // Expiries are stored as timestamps. In milliseconds they compare directly with the fake
    // clock.
    static qint64 expiry(const Map& m) { return m.value("expiresAt").toTimestamp().toMillis(); }
};

}  // namespace

// The first publication creates one session document and one code document that point to each
// other, and stores both ids locally. The second finds those ids and only replaces the state.
TEST_F(RemoteSession, TheFirstPublicationMakesTheSessionAndCodeWhichTheNextReuses) {
    const QString code = publish(shopA, idle(shopA));
    ASSERT_EQ(code.size(), 6);
    // From 100000 up there is no leading zero, so the code keeps its six digits when read as a
    // number.
    EXPECT_GE(code.toInt(), 100000);
    EXPECT_LE(code.toInt(), 999999);
    const QStringList sessions = ids("customer_display_sessions");
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(ids("customer_display_codes"), QStringList{code});
    EXPECT_EQ(stored("customer_display_session_id"), sessions.first());
    // The session is stored with the shop it belongs to, while codes are stored under a key for
    // each shop. That lets a till change shop without losing the code of the one before.
    EXPECT_EQ(stored("customer_display_session_id_boutique"), "A");
    EXPECT_EQ(stored("customer_display_pairing_code_A"), code);

    const Map session = doc("customer_display_sessions/" + sessions.first());
    EXPECT_EQ(session.value("pairingCode").toString(), code);
    EXPECT_EQ(session.value("boutiqueId").toString(), "A");
    EXPECT_EQ(session.value("entrepriseId").toString(), "E1");
    EXPECT_EQ(session.value("createdBy").toString(), "u1");
    EXPECT_EQ(session.value("status").toString(), "active");
    EXPECT_EQ(session.value("state").toMap().value("mode").toString(), "idle");
    const Map codeDoc = doc("customer_display_codes/" + code);
    EXPECT_EQ(codeDoc.value("sessionId").toString(), sessions.first());
    EXPECT_EQ(codeDoc.value("boutique_nom").toString(), "Boutique A");
    EXPECT_EQ(codeDoc.value("active"), Value(true));
    EXPECT_EQ(codeDoc.value("revoked"), Value(false));

    EXPECT_EQ(publish(shopA, cart(shopA)), code);
    EXPECT_EQ(ids("customer_display_sessions"), sessions);
    EXPECT_EQ(ids("customer_display_codes"), QStringList{code});
    EXPECT_EQ(doc("customer_display_sessions/" + sessions.first()).value("state").toMap().value("mode").toString(), "cart");
}

TEST_F(RemoteSession, AStoredCodeIsUsedTrimmedAndOneOfAnotherLengthIsReplaced) {
    struct Case {
        QString stored;
        bool kept;
    };
    // " 123456 " has eight characters, so it can only be kept if trimming comes before the length
    // check. Five and seven digits are on either side of the required six.
    for (const Case& c : {Case{" 123456 ", true}, Case{"12345", false}, Case{"1234567", false}}) {
        world.kv().write("customer_display_pairing_code_A", c.stored);
        const QString code = await(service.ensureSession(shopA));
        // Comparing with the first six characters also rules out a shortcut: "1234567" must give a
        // new code, not be cut down to "123456".
        if (c.kept)
            EXPECT_EQ(code, "123456");
        else
            EXPECT_TRUE(code.size() == 6 && code != c.stored.left(6)) << c.stored.toStdString() << " gave " << code.toStdString();
        // The stored value is brought into line with the code in use, so the padded text is
        // replaced by its trimmed form.
        EXPECT_EQ(stored("customer_display_pairing_code_A"), code);
        // The first code was only in the local store, so the service must create its document as
        // well, or a display could not find it.
        EXPECT_TRUE(doc("customer_display_codes/" + code).value("active").toBool()) << code.toStdString();
    }
}

// A session belongs to one shop. When the stored session is for another shop a new one is made,
// but a code already known for the new shop is kept, so displays paired with it can follow.
TEST_F(RemoteSession, SwitchingToAShopWithAStoredCodeMakesANewSessionWithThatCode) {
    publish(shopA, idle(shopA));
    const QString sessionA = stored("customer_display_session_id");
    world.kv().write("customer_display_pairing_code_B", "654321");
    EXPECT_EQ(publish(shopB, idle(shopB)), "654321");
    const QString sessionB = stored("customer_display_session_id");
    EXPECT_NE(sessionB, sessionA);
    EXPECT_EQ(stored("customer_display_session_id_boutique"), "B");
    const Map session = doc("customer_display_sessions/" + sessionB);
    EXPECT_EQ(session.value("pairingCode").toString(), "654321");
    EXPECT_EQ(session.value("boutiqueId").toString(), "B");
    EXPECT_EQ(session.value("state").toMap().value("boutique_id").toString(), "B");
    // The code's document must point to the new session and not only be named in it, since a
    // display starts from the code.
    EXPECT_EQ(doc("customer_display_codes/654321").value("sessionId").toString(), sessionB);
}

// The expiry is counted from the latest publication, not from creation: a cart published on day 5
// moves it to day 35. Session and code move together, so neither outlives the other.
TEST_F(RemoteSession, EveryPublicationMovesBothExpiriesThirtyDaysOn) {
    const QString code = publish(shopA, idle(shopA));
    const QString sid = stored("customer_display_session_id");
    EXPECT_EQ(expiry(doc("customer_display_codes/" + code)), world.clock.nowMs() + kThirtyDaysMs);
    world.clock.advance(5LL * 24 * 3600 * 1000);
    publish(shopA, cart(shopA));
    EXPECT_EQ(expiry(doc("customer_display_codes/" + code)), world.clock.nowMs() + kThirtyDaysMs);
    EXPECT_EQ(expiry(doc("customer_display_sessions/" + sid)), world.clock.nowMs() + kThirtyDaysMs);
}

// The code's document takes its logo from the state being published. A cart state has no logo, so
// a code first published with a cart has null there until an idle state brings one.
TEST_F(RemoteSession, ACartLeavesTheCodesLogoNullAndTheNextIdleSetsIt) {
    const QString code = publish(shopA, cart(shopA));
    EXPECT_TRUE(doc("customer_display_codes/" + code).value("boutique_logo").isNull());
    EXPECT_EQ(doc("customer_display_codes/" + code).value("state").toMap().value("mode").toString(), "cart");
    publish(shopA, idle(shopA));
    EXPECT_EQ(doc("customer_display_codes/" + code).value("boutique_logo").toString(), "https://cdn.test/a.png");
    // Each state replaces the one before whole: nothing of the cart stays in the idle view.
    const Map session = doc("customer_display_sessions/" + stored("customer_display_session_id")).value("state").toMap();
    EXPECT_EQ(session.value("mode").toString(), "idle");
    // The cart state has remise and the idle state does not, so finding it here would mean the two
    // had been merged. find gives a null pointer for a missing key.
    EXPECT_EQ(session.find("remise"), nullptr);
    EXPECT_EQ(doc("customer_display_codes/" + code).value("state").toMap().find("remise"), nullptr);
}

// Ten publications are in flight before any session is stored, so a service that let each one
// check and create for itself would leave several sessions and codes behind.
TEST_F(RemoteSession, TenPublicationsStartedTogetherMakeOneSessionAndOneCode) {
    int done = 0;
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine's frame while captures would be gone with the temporary lambda.
    // The service and the counter go in as references.
    for (int i = 0; i < 10; ++i)
        runInBackground([](CustomerDisplaySessionService& s, Boutique shop, Map state, int& n) -> QCoro::Task<void> {
            co_await s.ensureSession(shop);
            co_await s.writeState(std::move(state));
            ++n;
        }(service, shopA, cart(shopA), done));
    // The coroutines still refer to service and done, so the test has to wait for them before its
    // locals go out of scope.
    ASSERT_TRUE(waitUntil([&] { return done >= 10; }, "the ten writes"));
    ASSERT_EQ(done, 10);
    EXPECT_EQ(ids("customer_display_sessions").size(), 1);
    EXPECT_EQ(ids("customer_display_codes").size(), 1);
}

TEST_F(RemoteSession, NoShopIdOrNoSignedInUserStoresNothing) {
    Boutique blank = shopA;
    // Spaces alone count as no id, so the check has to look at the trimmed text.
    blank.id = "  ";
    try {
        await(service.ensureSession(blank));
        ADD_FAILURE() << "a shop without id was taken";
    } catch (const dorvik::Error& e) {
        // The error carries no key of its own here, so the message text comes back in its place.
        EXPECT_EQ(e.translationKey(), "boutique.id manquant");
    }
    // The shop is valid this time, so only the missing user can cause the error.
    user.setUser(std::nullopt);
    EXPECT_THROW(await(service.ensureSession(shopA)), dorvik::Error);
    // Both checks must come before the first write: a refusal leaves no id, no code and no session
    // document behind.
    EXPECT_FALSE(world.kv().hasData("customer_display_session_id"));
    EXPECT_FALSE(world.kv().hasData("customer_display_pairing_code_A"));
    EXPECT_TRUE(ids("customer_display_sessions").isEmpty());
}
