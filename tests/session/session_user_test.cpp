/*
 * Checks how LocalSession keeps the signed-in user in step with a key-value store, the user's
 * document in the database and direct writes to the store. The fixture signs up an account,
 * registers an observer and collects the names it is told, so a test can compare both what
 * sessionUser returns and the sequence of changes reported. Documents go in through writeDoc, and
 * session tasks go through run, which waits on the world's clock for them to finish. Corrupt
 * copies and a change of store are covered too.
 */
#include "session/session_user.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "platform/auth_service.h"
#include "platform/key_value_store.h"
#include "session/local_session.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QDir>

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// A signed-in account with its user document, on an empty local store.
class SessionUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        uid = world.signUp();
        observer = LocalSession::onSessionUserChanged(world.kv(), [this](const std::optional<Utilisateur>& u) {
            seen.push_back(u ? u->nom : QStringLiteral("<none>"));
        });
        // Signing up and registering are not part of what a test compares, so the record starts
        // empty here.
        seen.clear();
    }
    // The callback captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { LocalSession::removeSessionUserObserver(observer); }

    static platform::KeyValueStore& kv() { return TestWorld::kv(); }

    Map userDoc(const char* nom) const {
        return Map{{"id", Value(uid)},
                   {"nom", Value(nom)},
                   {"boutique", Value(Map{{"id", Value("b1")}, {"nom", Value("Kaloum")}})},
                   {"entreprise", Value(Map{{"id", Value("e1")}})},
                   {"status", Value(true)}};
    }
    void writeDoc(const char* nom) {
        await(world.db().collection("utilisateurs").doc(uid).set(userDoc(nom)));
    }
    template <typename T>
    T run(QCoro::Task<T>&& task) {
        // The task should be ready before it is awaited. A wait that fails is reported but does
        // not stop the function, which still goes on to await.
        EXPECT_TRUE(waitUntil(world.clock, 500, [&] { return task.isReady(); }, "the task to finish"));
        return await(std::move(task));
    }

    TestWorld world;
    QString uid;
    int observer = 0;
    std::vector<QString> seen;
};

}  // namespace

TEST_F(SessionUserTest, FollowsRestoreRefreshAndSignOut) {
    writeDoc("Awa Sylla");
    ASSERT_TRUE(run(LocalSession::restoreLocalSessionFromFirebase(world.sessionServices())));
    ASSERT_TRUE(LocalSession::sessionUser(world.kv()));
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->nom, QStringLiteral("Awa Sylla"));

    writeDoc("Awa Sylla Camara");
    run(LocalSession::updateUserLocalData(world.sessionServices(), false));
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->nom, QStringLiteral("Awa Sylla Camara"));
    // The held value is what the stored copy reads back as.
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->toJson(), LocalSession::decodeStoredUser(kv().read(LocalKeys::user))->toJson());

    run(LocalSession::disconnectSession(world.sessionServices()));
    EXPECT_FALSE(LocalSession::sessionUser(world.kv()));
    // Three entries for three steps: restoring, refreshing and signing out are each reported once.
    EXPECT_EQ(seen, (std::vector<QString>{"Awa Sylla", "Awa Sylla Camara", "<none>"}));
}

TEST_F(SessionUserTest, WriteFromElsewhereIsFollowed) {
    kv().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(userDoc("Fanta")))));
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->nom, QStringLiteral("Fanta"));
    kv().write(LocalKeys::user, Value(userDoc("Fanta Bah")));  // a map, as older code wrote it
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->nom, QStringLiteral("Fanta Bah"));
    EXPECT_EQ(seen, (std::vector<QString>{"Fanta", "Fanta Bah"}));
}

TEST_F(SessionUserTest, CorruptStoredUser_IsNoUserEverywhere_AndRestoreReplacesIt) {
    Map noName = userDoc("x");
    noName.remove("nom");
    Map wrongKind = userDoc("x");
    // The shop is text where a map is expected, which makes the whole user unreadable although its
    // name is fine.
    wrongKind.insert("boutique", Value("b1"));
    const std::vector<std::pair<const char*, Value>> cases = {
        {"not JSON", Value("{\"id\": ")},
        {"JSON but no map", Value("[1, 2]")},
        {"a number", Value(12)},
        {"no name", Value(QString::fromUtf8(docdb::json::write(Value(noName))))},
        {"a field of the wrong kind", Value(QString::fromUtf8(docdb::json::write(Value(wrongKind))))},
    };
    writeDoc("Awa Sylla");
    for (const auto& [name, stored] : cases) {
        kv().write(LocalKeys::user, stored);
        EXPECT_FALSE(LocalSession::decodeStoredUser(stored)) << name;
        EXPECT_NO_THROW(EXPECT_FALSE(LocalSession::sessionUser(world.kv())) << name) << name;
        EXPECT_FALSE(LocalSession::getLocalBoutiqueById(TestWorld::kv(), QStringLiteral("b1"))) << name;
        // The stored copy is kept until the user's document replaces it.
        EXPECT_EQ(kv().read(LocalKeys::user), stored) << name;
        // Restoring inside the loop also puts a good user back, so the next corrupt value again
        // has something to displace.
        ASSERT_TRUE(run(LocalSession::restoreLocalSessionFromFirebase(world.sessionServices()))) << name;
        ASSERT_TRUE(LocalSession::sessionUser(world.kv())) << name;
        EXPECT_EQ(LocalSession::sessionUser(world.kv())->nom, QStringLiteral("Awa Sylla")) << name;
    }
}

// Another device's store (a second world, a store reopened): its own copy is read and its writes
// are followed from the moment it is asked, and the world's store again once it is asked again.
TEST_F(SessionUserTest, EachStoreAskedIsTheOneFollowed) {
    QDir().mkpath(world.folder() + QStringLiteral("/kv2"));
    platform::KeyValueStore other{world.clock};
    other.open(world.folder() + QStringLiteral("/kv2"));
    Utilisateur fanta = Utilisateur::fromJson("u2", Map{{"nom", "Fanta"}});
    other.write(LocalKeys::user, LocalSession::encodeUserForStorage(fanta));
    LocalSession::setSessionUser(world.kv(), Utilisateur::fromJson("u1", Map{{"nom", "Awa"}}));

    // Asking about the other store is what moves the following to it. Its later writes then reach
    // the fixture's observer too, although that one was registered with the world's store.
    ASSERT_TRUE(LocalSession::sessionUser(other));
    EXPECT_EQ(LocalSession::sessionUser(other)->nom, QStringLiteral("Fanta"));
    int shopWrites = 0;
    const int shops = LocalSession::onSessionShopsChanged(other, [&shopWrites] { ++shopWrites; });
    other.write(LocalKeys::favoris, Map{{"id", "b1"}, {"nom", "Kaloum"}});
    fanta.nom = QStringLiteral("Fanta Bah");
    other.write(LocalKeys::user, LocalSession::encodeUserForStorage(fanta));
    // The favourite and the user write each count as a change of shops, so the counter goes 0, 1,
    // 2.
    EXPECT_EQ(shopWrites, 2);
    EXPECT_EQ(seen.back(), QStringLiteral("Fanta Bah"));

    // This read switches the following back, so the next write to the world's store raises the
    // count from 2 to 3 although the shops observer was registered through the other store.
    EXPECT_EQ(LocalSession::sessionUser(world.kv())->nom, QStringLiteral("Awa"));
    kv().write(LocalKeys::favoris, Map{{"id", "b1"}, {"nom", "Kaloum"}});
    EXPECT_EQ(shopWrites, 3);
    // The callback refers to a local counter, so it is removed before the test returns.
    LocalSession::removeSessionShopsObserver(shops);
    other.close();
}
