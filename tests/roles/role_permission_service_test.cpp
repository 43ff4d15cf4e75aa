/*
 * Exercises the role service from start to disposal against a local database wrapped in a client
 * that can be made to fail, with a fake clock and fake reachability. A test sets the connection
 * state, stores role documents, runs initialize and then asks the service for rights, names or
 * edits. Stored documents go directly to the local database, so they get there even when the
 * wrapped client is failing. Snapshots of the live query arrive only when the clock is advanced,
 * so a change is followed by an advance, even of zero, before the service's table is read.
 */
#include "roles/role_permission_service.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/key_value_store.h"
#include "platform/local_auth_service.h"
#include "platform/reachability.h"
#include "roles/default_role_permissions.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

using docdb::Map;
using docdb::Value;

namespace {

// Shared by the stored role documents and the default argument of initialize, so that both speak
// of the same enterprise.
const QString kEntreprise = QStringLiteral("ent-kaloum");

// A signed-in user, a fresh database and local store, and the guard in the state asked for.
class RoleServiceTest : public ::testing::Test {
protected:
    // initialize does nothing without a signed-in user, so every test starts with one.
    void SetUp() override { world.signUp(); }
    // The service is disposed while the world still exists, since its live query works on the
    // world's database and clock.
    void TearDown() override { await(service().dispose()); }

    void goOnline() {
        // Reachability is set before the guard starts, so the guard's first reading is already the
        // wanted one.
        reach->setReachable(true);
        await(world.guard().init(reach));
        ASSERT_TRUE(world.guard().isOnline());
    }
    void goOffline() {
        reach->setReachable(false);
        // The database client is cut off as well as the network signal. Otherwise the guard would
        // report offline while commits still went through.
        faulty->setReachable(false);
        await(world.guard().init(reach));
        // Being unreachable is not enough: the guard reports offline only once its confirmation
        // delay has passed, so the clock is moved by that amount.
        clock.advance(WriteGuardService::kConfirmDelayMs);
        ASSERT_TRUE(world.guard().isOffline());
    }

    RolePermissionService& service() { return world.roles(); }

    // Runs initialize to its end, moving the fake clock past the bounded waits it meets.
    void initialize(Map entreprise = Map{{"id", Value(kEntreprise)}}) {
        // The task is kept instead of awaited at once, because its bounded waits run on the fake
        // clock and end only if the clock moves while it is running.
        auto task = service().initialize(entreprise);
        // A fatal assertion leaves only this helper and not the calling test, so a timeout here is
        // followed by the caller's own failures.
        ASSERT_TRUE(waitUntil(clock, 200, [&] { return task.isReady(); }, "the task to finish"));
        // The task is ready by now, so this only collects its result and lets an error it holds
        // surface.
        await(std::move(task));
        clock.advance(0);  // the live query's first snapshot
    }

    void storeRole(const QString& id, Map data) {
        await(docdb::Database(local).collection(QStringLiteral("roles")).doc(id).set(data));
    }
    // Builds a role as a user would have created it, not a built-in one: is_system is false, where
    // seeded roles carry true.
    static Map role(const QString& nom, docdb::Array permissions) {
        return Map{{"nom", Value(nom)}, {"permissions", Value(permissions)},
                   {"entreprise", Value(Map{{"id", Value(kEntreprise)}})}, {"is_system", Value(false)}};
    }

    // Has to stay the first member: the references below are bound to its fields, and members are
    // initialised in declaration order.
    TestWorld world{{.faulty = true}};
    platform::FakeClock& clock = world.clock;
    std::shared_ptr<docdb::LocalClient>& local = world.local;
    std::shared_ptr<docdb::FaultyClient>& faulty = world.faulty;
    std::shared_ptr<platform::FakeReachability>& reach = world.reach;
};

}  // namespace

TEST_F(RoleServiceTest, Decision_Table) {
    goOnline();
    // This set deliberately leaves out vendreDesProduits, which the built-in Caissier set
    // contains, so the table can tell replacing from merging.
    storeRole(QStringLiteral("r-caissier"), role(QStringLiteral("Caissier"), {Value("consulterLesVentes")}));
    storeRole(QStringLiteral("r-partner"), role(QStringLiteral("Partenaire"), {Value("voirSolde")}));
    initialize();

    const auto A = UserAction::vendreDesProduits;
    // Inputs of one decision. The code is the user's personal code, and role is optional so that
    // no role and an empty role are separate cases.
    struct Case {
        const char* what;
        UserAction action;
        QString code;
        bool isRoot;
        std::optional<QString> role;
        bool allowed;
    };
    // The rows follow the order of precedence. Root wins first, then an empty code grants
    // everything, then the role decides. For a role, a stored document takes the place of the
    // built-in set, which serves only when no document has that name.
    const std::vector<Case> cases = {
        {"root, whatever the role", UserAction::supprimerEntreprises, "1234", true, QStringLiteral("Autres"), true},
        {"empty personal code", UserAction::supprimerEntreprises, "", false, std::nullopt, true},
        {"code and no role", A, "1234", false, std::nullopt, false},
        {"code and empty role", A, "1234", false, QString(), false},
        {"built-in role without a document", A, "1234", false, QStringLiteral("Serveur"), true},
        {"built-in role lacks the action", UserAction::voirSolde, "1234", false, QStringLiteral("Serveur"), false},
        {"stored document replaces the built-in set", A, "1234", false, QStringLiteral("Caissier"), false},
        {"stored document grants its own", UserAction::consulterLesVentes, "1234", false, QStringLiteral("Caissier"), true},
        {"stored document for a name without built-in set", UserAction::voirSolde, "1234", false, QStringLiteral("Partenaire"), true},
        {"Root role grants nothing by itself", A, "1234", false, QStringLiteral("Root"), false},
        {"Autres grants nothing", A, "1234", false, QStringLiteral("Autres"), false},
        {"unknown role", A, "1234", false, QStringLiteral("Inconnu"), false},
        {"case counts", A, "1234", false, QStringLiteral("serveur"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service().can(c.action, c.code, c.isRoot, c.role), c.allowed) << c.what;
    EXPECT_EQ(service().getPermissionsForRole(QStringLiteral("Caissier")), std::set<UserAction>{UserAction::consulterLesVentes});
}

// initialize is never called here, so the answers come from the built-in sets alone. A till that
// has not loaded its roles yet can still decide.
TEST_F(RoleServiceTest, Idle_AnswersFromBuiltInSets) {
    EXPECT_FALSE(service().currentEntrepriseId());
    EXPECT_TRUE(service().can(UserAction::imprimante, QStringLiteral("12"), false, QStringLiteral("Caissier")));
    EXPECT_FALSE(service().can(UserAction::voirSolde, QStringLiteral("12"), false, QStringLiteral("Caissier")));
    EXPECT_EQ(service().getPermissionsForRole(QStringLiteral("Manager")).size(), 57u);
}

TEST_F(RoleServiceTest, FirstStartOffline_SeedsBuiltInRolesAndFillsTableAndCache) {
    goOffline();
    initialize();

    // One pending commit for ten roles: they are written together, so the server gets all of them
    // or none.
    EXPECT_EQ(faulty->pendingCommits(), 1);  // the seed waits for the server
    const auto stored = await(docdb::Database(local).collection(QStringLiteral("roles")).get());
    ASSERT_EQ(stored.size(), 10);
    // The document is found by its name, so the test does not depend on how ids are formed. If it
    // is absent the map is empty and the key check fails.
    const Map manager = [&] {
        for (const auto& d : stored.docs())
            if (d.get("nom") == Value("Manager")) return d.data();
        return Map();
    }();
    EXPECT_EQ(manager.keys(), QStringList({"nom", "permissions", "entreprise", "is_system", "search_terme", "updated_at"}));
    // The document keeps the list of 58 with its repeat, while the service's set for the same
    // role, checked below, has 57.
    EXPECT_EQ(manager.value("permissions").toArray().size(), 58u);
    EXPECT_EQ(manager.value("search_terme"), Value(docdb::Array{Value("manager")}));
    EXPECT_EQ(manager.value("entreprise"), Value(Map{{"id", Value(kEntreprise)}}));
    EXPECT_EQ(manager.value("is_system"), Value(true));

    QStringList names;
    for (const auto& r : service().roles()) names << r.nom;
    // The names come back in alphabetical order, not in the order of the built-in table.
    EXPECT_EQ(names, QStringList({"Administrateur", "Caissier", "Chauffeur", "Collaborateur", "Commerciale",
                                  "Cuisinier", "GestionnaireStock", "Livreur", "Manager", "Serveur"}));
    EXPECT_EQ(service().getPermissionsForRole(QStringLiteral("Manager")).size(), 57u);
    // The live query counts as running even though the server is out of reach, since it is served
    // from local data.
    EXPECT_TRUE(service().isLive());

    // The cache is JSON text under a key that contains the enterprise, so each enterprise has its
    // own copy. The version beside it is the fake clock's time in milliseconds, which can be
    // compared exactly because the clock has not moved since.
    const Value cache = world.kv().read(LocalKeys::rolesPermissionsCache(kEntreprise));
    ASSERT_TRUE(cache.isString());
    EXPECT_EQ(docdb::json::read(cache.toString().toUtf8()).toArray().size(), 10u);
    EXPECT_EQ(world.kv().read(LocalKeys::rolesPermissionsVersion(kEntreprise)),
              Value(clock.nowMs()));
}

TEST_F(RoleServiceTest, UnreadableDocument_DoesNotStripTheRolesAfterIt) {
    goOnline();
    // The ids put the broken document between two good ones. If reading stopped at the error,
    // Serveur would be missing from the result.
    storeRole(QStringLiteral("a-manager"), role(QStringLiteral("Manager"), {Value("voirSolde")}));
    // One number among the permissions is enough to make the whole document unreadable.
    Map broken = role(QStringLiteral("Caissier"), {Value("vendreDesProduits"), Value(42)});
    storeRole(QStringLiteral("b-broken"), broken);
    storeRole(QStringLiteral("c-serveur"), role(QStringLiteral("Serveur"), {Value("imprimante")}));
    initialize();

    QStringList names;
    for (const auto& r : service().roles()) names << r.nom;
    EXPECT_EQ(names, QStringList({"Manager", "Serveur"}));
    EXPECT_TRUE(service().can(UserAction::imprimante, QStringLiteral("1"), false, QStringLiteral("Serveur")));
    EXPECT_TRUE(service().can(UserAction::voirSolde, QStringLiteral("1"), false, QStringLiteral("Manager")));
    // The unreadable role grants nothing rather than falling back to the built-in cashier set.
    EXPECT_FALSE(service().can(UserAction::vendreDesProduits, QStringLiteral("1"), false, QStringLiteral("Caissier")));
    // Only the two readable roles reach the cache, so the broken one is not carried into a later
    // start.
    const Value cache = world.kv().read(LocalKeys::rolesPermissionsCache(kEntreprise));
    EXPECT_EQ(docdb::json::read(cache.toString().toUtf8()).toArray().size(), 2u);

    // Mending the document brings it back through the live query.
    storeRole(QStringLiteral("b-broken"), role(QStringLiteral("Caissier"), {Value("vendreDesProduits")}));
    // Advancing by zero moves no time but lets the live query deliver the corrected document.
    clock.advance(0);
    EXPECT_TRUE(service().can(UserAction::vendreDesProduits, QStringLiteral("1"), false, QStringLiteral("Caissier")));
}

TEST_F(RoleServiceTest, CachedRoles_ServeWhenTheDatabaseFails) {
    RolePermission cached;
    cached.id = QStringLiteral("r1");
    cached.nom = QStringLiteral("Caissier");
    cached.permissions = {QStringLiteral("voirSolde")};
    // The second entry is not a map. It has to be skipped without losing the valid role in front
    // of it.
    world.kv().write(
        LocalKeys::rolesPermissionsCache(kEntreprise),
        QString::fromUtf8(docdb::json::write(Value(docdb::Array{Value(cached.toCacheJson()), Value("not a map")}))));
    goOnline();
    const docdb::Error refused(docdb::Code::PermissionDenied, QStringLiteral("no"));
    // Both the first read and the live query must fail. If either succeeded, its result would take
    // the place of the cached roles under test.
    faulty->failWith(docdb::FaultyClient::Kind::QueryRead, refused);
    faulty->failWith(docdb::FaultyClient::Kind::Listen, refused);
    initialize();
    EXPECT_TRUE(service().can(UserAction::voirSolde, QStringLiteral("1"), false, QStringLiteral("Caissier")));
    // The built-in Caissier set allows this action, so the refusal proves that the cached role is
    // used and not the default.
    EXPECT_FALSE(service().can(UserAction::vendreDesProduits, QStringLiteral("1"), false, QStringLiteral("Caissier")));

    // Without a cache the defaults stand in, and nothing is written to the database.
    await(service().dispose());
    // With neither database nor cache, the next start has only the built-in roles left: ten of
    // them, and selling is allowed again.
    world.kv().remove(LocalKeys::rolesPermissionsCache(kEntreprise));
    initialize();
    EXPECT_EQ(service().roles().size(), 10u);
    EXPECT_TRUE(service().can(UserAction::vendreDesProduits, QStringLiteral("1"), false, QStringLiteral("Caissier")));
    faulty->clearFailure(docdb::FaultyClient::Kind::QueryRead);
    faulty->clearFailure(docdb::FaultyClient::Kind::Listen);
    // A failed read does not show that the collection is empty. Seeding at that point could put
    // defaults beside roles that already exist, so the database must still hold nothing.
    EXPECT_EQ(await(docdb::Database(local).collection(QStringLiteral("roles")).get()).size(), 0);
}

TEST_F(RoleServiceTest, OverlappingInitialize_LeavesOneLiveQuery) {
    goOnline();
    // The counter is read first and only differences are checked, so starts made earlier do not
    // matter.
    const int before = service().listenerStarts();
    auto first = service().initialize(Map{{"id", Value(kEntreprise)}});
    // The second call is made before the first has been awaited. Both must finish, yet together
    // they may start one live query and seed the ten roles once.
    auto second = service().initialize(Map{{"id", Value(kEntreprise)}});
    ASSERT_TRUE(waitUntil(clock, 200, [&] { return first.isReady() && second.isReady(); }, "both reads"));
    initialize();  // again once live: nothing
    EXPECT_EQ(service().listenerStarts() - before, 1);
    EXPECT_EQ(service().roles().size(), 10u);

    // Another enterprise replaces the live query.
    initialize(Map{{"id", Value("ent-matoto")}});
    EXPECT_EQ(service().currentEntrepriseId(), QStringLiteral("ent-matoto"));
    // One start for each enterprise makes 2. The repeated call for the first enterprise added
    // none.
    EXPECT_EQ(service().listenerStarts() - before, 2);
    // Disposing ends the live query and empties the table. TearDown disposes again, so a second
    // call must be harmless.
    await(service().dispose());
    EXPECT_FALSE(service().isLive());
    EXPECT_TRUE(service().roles().empty());
}

TEST_F(RoleServiceTest, NoSignedInUser_InitializeDoesNothing) {
    goOnline();
    // Undoes the sign-up made in SetUp. Even online, the service then takes no enterprise and
    // seeds no roles.
    await(world.auth().signOut());
    initialize();
    EXPECT_FALSE(service().currentEntrepriseId());
    EXPECT_EQ(await(docdb::Database(local).collection(QStringLiteral("roles")).get()).size(), 0);
}

TEST_F(RoleServiceTest, AssignableRoleNames) {
    goOnline();
    storeRole(QStringLiteral("m"), role(QStringLiteral("Manager"), {}));
    storeRole(QStringLiteral("c"), role(QStringLiteral("Caissier"), {}));
    initialize();
    // Stored roles come first, sorted by name and not by id, and Autres closes the list even with
    // every option off.
    EXPECT_EQ(service().getAssignableRoleNames(false, false, false, false), QStringList({"Caissier", "Manager", "Autres"}));
    // With all four options on, Root, Partenaire, Serveur and Cuisinier are added between the
    // stored roles and Autres.
    EXPECT_EQ(service().getAssignableRoleNames(true, true, true, true),
              QStringList({"Caissier", "Manager", "Root", "Partenaire", "Serveur", "Cuisinier", "Autres"}));

    initialize(Map{{"id", Value("ent-neuve")}});  // seeded
    // A new enterprise already has Serveur and Cuisinier among its ten seeded roles, so the
    // options add only Root and Partenaire and neither name appears twice.
    EXPECT_EQ(service().getAssignableRoleNames(true, true, true, true),
              QStringList({"Administrateur", "Caissier", "Chauffeur", "Collaborateur", "Commerciale", "Cuisinier",
                           "GestionnaireStock", "Livreur", "Manager", "Serveur", "Root", "Partenaire", "Autres"}));
}

TEST_F(RoleServiceTest, SaveAndDelete_NeedTheRightToManageUsers) {
    goOnline();
    storeRole(QStringLiteral("c"), role(QStringLiteral("Caissier"), {}));
    // The right comes from a stored document, so the editor's role is judged by the same table
    // that the service loaded.
    storeRole(QStringLiteral("g"), role(QStringLiteral("Gerant"), {Value("gererLesUtilisateurs")}));
    initialize();
    RolePermission nouveau = RolePermission::fromJson(QString(), role(QStringLiteral("Livreur"), {}));
    // An absent id marks a role that is not saved yet. The empty text passed to fromJson would
    // still count as an id, so it is cleared.
    nouveau.id.reset();
    const RolePermission caissier = RolePermission::fromJson("c", role(QStringLiteral("Caissier"), {}));
    // A non-empty code without root makes the role decide. Caissier is stored with no permissions
    // at all, and the next editor has no role, so both must be refused.
    const RoleEditor cashier{QStringLiteral("123456"), false, QStringLiteral("Caissier")};
    const RoleEditor noRole{QStringLiteral("123456"), false, std::nullopt};
    for (const RoleEditor& refused : {cashier, noRole}) {
        try {
            await(service().saveRole(nouveau, refused));
            // Reached only if the save did not throw. Without this line a missing refusal would
            // pass unnoticed.
            ADD_FAILURE() << "saved without the right";
        } catch (const dorvik::Error& e) {
            EXPECT_EQ(e.translationKey(), "access_denied");
        }
        EXPECT_THROW(await(service().deleteRole(caissier, refused)), dorvik::Error);
    }
    // Any snapshot still waiting is delivered before counting, so a write that slipped through
    // would show up here.
    clock.advance(0);
    EXPECT_EQ(service().roles().size(), 2u);

    const RoleEditor gerant{QStringLiteral("654321"), false, QStringLiteral("Gerant")};
    await(service().saveRole(nouveau, gerant));
    await(service().deleteRole(caissier, RoleEditor{}));  // no personal code: every right
    clock.advance(0);
    QStringList names;
    for (const RolePermission& r : service().roles()) names << r.nom;
    // Livreur was added and Caissier removed, so the list proves both edits after the live query
    // brought them back.
    EXPECT_EQ(names, QStringList({"Gerant", "Livreur"}));
}

TEST_F(RoleServiceTest, SaveRole_RefusesAnotherRolesName) {
    goOnline();
    storeRole(QStringLiteral("c"), role(QStringLiteral("Caissier"), {Value("vendre")}));
    storeRole(QStringLiteral("m"), role(QStringLiteral("Manager"), {}));
    initialize();
    // The spaces show that names are trimmed before they are compared; otherwise this one would
    // not clash with Caissier.
    RolePermission second = RolePermission::fromJson(QString(), role(QStringLiteral("  Caissier "), {}));
    second.id.reset();
    // The other way to cause a clash: an existing role, m, takes the name held by c.
    RolePermission renamed = RolePermission::fromJson("m", role(QStringLiteral("Caissier"), {}));
    for (const RolePermission& r : {second, renamed}) {
        try {
            // This editor has no personal code and so has every right, which leaves the name as
            // the only ground for refusal.
            await(service().saveRole(r, RoleEditor{}));
            ADD_FAILURE() << "second role named Caissier";
        } catch (const dorvik::Error& e) {
            EXPECT_EQ(e.translationKey(), "role_name_exists");
        }
    }
    // Its own name, trimmed, is no clash.
    RolePermission same = RolePermission::fromJson("c", role(QStringLiteral(" Caissier  "), {}));
    await(service().saveRole(same, RoleEditor{}));
    clock.advance(0);
    // Read from the database and not from the service, to see what was really stored: the trimmed
    // name, and an empty list in place of the old permission.
    const auto doc = await(docdb::Database(local).doc("roles/c").get());
    EXPECT_EQ(doc.data().value("nom").toString(), "Caissier");
    EXPECT_TRUE(doc.data().value("permissions").toArray().empty());
    // Still two documents, so saving with an id updated the role in place instead of adding
    // another.
    EXPECT_EQ(await(docdb::Database(local).collection("roles").get()).docs().size(), 2u);
}
