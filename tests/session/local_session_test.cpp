/*
 * Exercises the session kept on the device: restoring it at start, encoding the user, starting the
 * listeners, changing the cached shops and signing out. The local store holds the user as one JSON
 * text and the shops as an array of such texts, so the tests write those forms first and then let
 * LocalSession read them. A restore tries the cached user and, without one, the user's document.
 * Sign-out ends the listeners, runs the registered disposers and removes a fixed set of keys.
 * State is shared through the fixture's world, whose fake clock drives the waiting.
 */
#include "session/local_session.h"
#include "session/session_user.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/key_value_store.h"
#include "platform/local_auth_service.h"
#include "roles/role_permission_service.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

using docdb::Map;
using docdb::Value;

namespace {

// A signed-in account, an empty database and local store on a fake clock.
class LocalSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        // The id of the new account is kept because the cached user and the document below must
        // belong to the signed-in account.
        uid = world.signUp();
    }

    static platform::AuthService& auth() { return TestWorld::auth(); }
    static platform::KeyValueStore& kv() { return TestWorld::kv(); }

    // With status false the user is a disabled one. The map binds the user to shop "b1" of
    // enterprise "e1", which the shop filter and the enterprise listener depend on.
    Map userMap(bool status) const {
        return Map{{"id", Value(uid)},
                   {"nom", Value("Mariama Camara")},
                   {"code", Value("4821")},
                   {"role", Value("Caissier")},
                   {"boutique", Value(Map{{"id", Value("b1")}, {"nom", Value("Kaloum")},
                                          {"entreprise", Value(Map{{"id", Value("e1")}})}})},
                   {"status", Value(status)}};
    }

    static Map shopMap(const char* nom) {
        return Map{{"nom", Value(nom)}, {"entreprise", Value(Map{{"id", Value("e1")}})}};
    }

    template <typename T>
    T run(QCoro::Task<T>&& task) {
        // Waits on the fake clock until the task is ready, within the given bound, and only then
        // takes its result. A task that never finishes is reported by the expectation.
        EXPECT_TRUE(waitUntil(clock, 500, [&] { return task.isReady(); }, "the task to finish"));
        return await(std::move(task));
    }

    // Must be declared before the two references below, since members are initialised in order and
    // both refer into it.
    TestWorld world;
    platform::FakeClock& clock = world.clock;
    QString uid;
    std::shared_ptr<docdb::LocalClient>& local = world.local;
};

}  // namespace

TEST_F(LocalSessionTest, Boot_CachedDisabledUser_IsSignedOut) {
    kv().write(LocalKeys::connected, true);
    kv().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(userMap(false)))));
    kv().write(LocalKeys::boutiques, docdb::Array{Value("{}")});

    // A cached user with status false is turned away: the answer is no, the account is signed out,
    // and the "connected" and user keys are removed.
    EXPECT_FALSE(run(LocalSession::restoreLocalSessionFromFirebase(world.sessionServices())));
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(kv().hasData(LocalKeys::connected));
    EXPECT_FALSE(kv().hasData(LocalKeys::user));
    EXPECT_TRUE(kv().hasData(LocalKeys::boutiques));  // only the two keys go
}

TEST_F(LocalSessionTest, Boot_CachedActiveUser_ReadsNoDocumentAndAnswersYes) {
    // No document is stored and "connected" is not set beforehand, so the yes can only come from
    // the cached user, and the flag checked below was written by the restore.
    kv().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(userMap(true)))));
    EXPECT_TRUE(run(LocalSession::restoreLocalSessionFromFirebase(world.sessionServices())));
    EXPECT_EQ(kv().read(LocalKeys::connected), Value(true));
    const auto user = LocalSession::sessionUser(world.kv());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, uid);
    // The role service answers through the session user.
    EXPECT_TRUE(user->can(UserAction::vendreDesProduits, world.roles()));
    // The role "Caissier" allows selling but not deleting enterprises, so the answer really
    // depends on the action asked for.
    EXPECT_FALSE(user->can(UserAction::supprimerEntreprises, world.roles()));
}

TEST_F(LocalSessionTest, Boot_NoCacheAndNoDocument_AnswersNoAndKeepsTheAccountSignedIn) {
    EXPECT_FALSE(run(LocalSession::restoreLocalSessionFromFirebase(world.sessionServices())));
    // Unlike a disabled user, a missing document does not end the account's session, so the same
    // call can succeed once the document exists, as the second half shows.
    EXPECT_TRUE(auth().currentUser());
    EXPECT_FALSE(kv().hasData(LocalKeys::connected));

    // With the document: the user is written, timestamps as text.
    Map doc = userMap(true);
    doc.insert("last_seen", Value(docdb::Timestamp{1700000000, 5}));
    await(world.db().collection("utilisateurs").doc(uid).set(doc));
    EXPECT_TRUE(run(LocalSession::restoreLocalSessionFromFirebase(world.sessionServices())));
    EXPECT_TRUE(kv().hasData(LocalKeys::user));
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->nom, QStringLiteral("Mariama Camara"));
}

TEST_F(LocalSessionTest, EncodeUser_WritesTimestampsAsText) {
    Map m = userMap(true);
    // The timestamp sits inside a nested map, so the encoding has to go below the top level to
    // find it.
    m.insert("entreprise", Value(Map{{"id", Value("e1")}, {"created_at", Value(docdb::Timestamp{1700000000, 250})}}));
    const Utilisateur user = Utilisateur::fromJson(uid, m);
    const QString text = LocalSession::encodeUserForStorage(user);
    EXPECT_TRUE(text.contains(QStringLiteral("\"Timestamp(seconds=1700000000, nanoseconds=250)\""))) << text.toStdString();
}

TEST_F(LocalSessionTest, SignOut_RemovesExactlyTheSessionAndCashKeys) {
    kv().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(userMap(true)))));
    // Sign-out is selective. The cash keys go but "caisseDate" stays, and so do settings of the
    // device, the user's basket and the cached role permissions of the enterprise.
    const std::vector<QString> removed = {LocalKeys::connected, LocalKeys::user,    LocalKeys::boutiques,
                                          LocalKeys::lastCaisse, LocalKeys::favoris, LocalKeys::caisse,
                                          LocalKeys::caisseUser};
    const std::vector<QString> kept = {LocalKeys::locale, LocalKeys::printerStations, LocalKeys::panier(uid),
                                       LocalKeys::caisseDate, LocalKeys::rolesPermissionsCache("e1")};
    for (const QString& k : removed)
        if (k != LocalKeys::user) kv().write(k, Value("x"));
    for (const QString& k : kept) kv().write(k, Value("x"));

    LocalSession::listenUserUpdate(world.sessionServices());
    LocalSession::listenStoreUpdate(world.sessionServices(), Boutique::fromJson(QStringLiteral("b1"), shopMap("Kaloum")));
    // Lets work that is already due run without moving the time, so the listeners are in place
    // before they are counted.
    clock.advance(0);
    int disposed = 0;
    // A disposer is a coroutine that sign-out runs; the counter shows that it ran exactly once.
    LocalSession::addSignOutDisposer([&]() -> QCoro::Task<void> {
        ++disposed;
        co_return;
    });
    // Asserted first, because zero listeners after sign-out would prove nothing if none had been
    // running.
    ASSERT_TRUE(LocalSession::listenerCounts().user);
    ASSERT_EQ(LocalSession::listenerCounts().shops, 1);

    run(LocalSession::disconnectSession(world.sessionServices()));

    for (const QString& k : removed) EXPECT_FALSE(kv().hasData(k)) << k.toStdString();
    for (const QString& k : kept) EXPECT_TRUE(kv().hasData(k)) << k.toStdString();
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(LocalSession::listenerCounts().user);
    EXPECT_FALSE(LocalSession::listenerCounts().entreprise);
    EXPECT_EQ(LocalSession::listenerCounts().shops, 0);
    EXPECT_EQ(disposed, 1);
    // The role service has to forget the enterprise too, or the next user would start with the
    // previous one's.
    EXPECT_FALSE(world.roles().currentEntrepriseId());
}

TEST_F(LocalSessionTest, Listeners_StartOncePerSessionAndPerShop) {
    kv().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(userMap(true)))));
    const Boutique b1 = Boutique::fromJson(QStringLiteral("b1"), shopMap("Kaloum"));
    const Boutique b2 = Boutique::fromJson(QStringLiteral("b2"), shopMap("Matoto"));
    // Stands for ten page visits: even pages ask for b2 and odd ones for b1, five times each.
    // Repeated requests must not add listeners, so the count ends at 2 and not 10.
    for (int page = 0; page < 10; ++page) {
        LocalSession::listenUserUpdate(world.sessionServices());
        LocalSession::listenStoreUpdate(world.sessionServices(), page % 2 ? b1 : b2);
    }
    clock.advance(0);
    const auto counts = LocalSession::listenerCounts();
    EXPECT_TRUE(counts.user);
    // No call here asks for the enterprise listener; it starts along with the others.
    EXPECT_TRUE(counts.entreprise);
    EXPECT_EQ(counts.shops, 2);
}

TEST_F(LocalSessionTest, LocalShops_ShopBoundUserSeesOnlyHisShop_UpdateAppendsMissingShop) {
    kv().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(userMap(true)))));
    // Builds a cached shop in its stored form, a JSON text, and leaves out "devise" so that the
    // default can be checked on the way back.
    auto text = [](const char* id, const char* nom) {
        return Value(QString::fromUtf8(docdb::json::write(Value(Map{{"id", Value(id)}, {"nom", Value(nom)}, {"entreprise", Value(Map{{"id", Value("e1")}})}}))));
    };
    kv().write(LocalKeys::boutiques, docdb::Array{text("b0", "Dixinn"), text("b1", "Kaloum")});
    // The cached user is bound to "b1", so "b0" is filtered out of the result although it stays in
    // the store.
    const auto shops = LocalSession::getLocalBoutiques(TestWorld::kv());
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops[0].id, QStringLiteral("b1"));
    EXPECT_EQ(shops[0].devise, QStringLiteral("GNF"));

    const Boutique b9 = Boutique::fromJson(QStringLiteral("b9"), shopMap("Ratoma"));
    // "b9" is not in the cached list, so the patched shop is appended: two entries become three.
    // The list written back is the whole one, not the part the user may see, otherwise "b0" would
    // be lost.
    const Boutique updated = LocalSession::applyLocalBoutiqueUpdate(TestWorld::kv(), b9, Map{{"nom", Value("Ratoma Centre")}});
    EXPECT_EQ(updated.nom, QStringLiteral("Ratoma Centre"));
    const auto list = kv().read(LocalKeys::boutiques).toArray();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.back().toString().contains(QStringLiteral("Ratoma Centre")));
}
