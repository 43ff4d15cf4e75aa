// A storefront manager without the product right publishes products and changes nothing else:
// the bulk writer asked for the publication right on the embedded store, and the shared
// server's rules on a till of it.
#include "app_indexes/application_indexes.h"
#include "catalogue/catalogue_rights.h"
#include "catalogue/produit_bulk_writer.h"
#include "errors/error.h"
#include "roles/role_permissions.h"
#include "session/session_user_source.h"

#include "foundation/write_guard_service.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/session_world.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

// Grants gererSiteVitrine and refuses every other action, whatever shop or enterprise is asked
// about. In particular it refuses the product right that the writer asks for in the first test.
struct StorefrontManagerRoles : RolePermissions {
    bool can(UserAction action, const QString&, bool, const std::optional<QString>&) const override {
        return action == UserAction::gererSiteVitrine;
    }
};

// The tests watch two fields: the publication flag, which starts false, and the price, which must
// stay at 45000. The product names its shop and enterprise only through the map inside its
// category.
const Map kPublicationProduct{{"nom", "Pagne wax"},
                              {"prix_vente", 45000},
                              {"publie_en_ligne", false},
                              {"categorie", Map{{"id", "c1"}, {"nom", "Tissus"},
                                                {"boutique", Map{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}}}}}};

Utilisateur storefrontManager() {
    return Utilisateur::fromJson("u1", Map{{"nom", "Mariama"}, {"code", "5001"}, {"role", "Vitrine"}, {"entreprise", Map{{"id", "E1"}}}});
}

// True only when run() throws and CatalogueRights recognises the exception as a refusal. A run
// that succeeds, or that fails for some other reason, gives false, so an unrelated error cannot
// pass for a refusal.
bool refusedByTheWriter(const std::function<void()>& run) {
    try {
        run();
    } catch (...) {
        return CatalogueRights::isRefusal(std::current_exception());
    }
    return false;
}

// Runs on the embedded store, where the session's roles decide what the writer accepts. The
// shared-server fixture below inherits the same session and helpers and only swaps the database
// underneath.
class StorefrontPublicationRightTest : public ::testing::Test {
protected:
    StorefrontPublicationRightTest() { useSession(world); }
    // The right to ask for is the caller's choice, which lets one test compare the two. The
    // callback does nothing, as no test here depends on it.
    ProduitBulkWriter writer(UserAction right) {
        return ProduitBulkWriter(session, world.db(), world.guard(), [](Map, Produit) -> QCoro::Task<void> { co_return; }, right);
    }
    // Read afresh from whichever database the world is using, so the shared test gets the till's
    // copy.
    Produit product() { return Produit::fromJson("p1", await(world.db().doc("produits/p1").get()).data()); }

    TestWorld world;
    StorefrontManagerRoles roles;
    // Holds a pointer to roles, so roles has to be declared before it and outlive it.
    FixedSessionUserSource session{storefrontManager(), &roles};
};

// Adds a server whose own role document grants just gererSiteVitrine. A write then has to pass
// twice: the writer's check against the session, and the server's rules for the connected user.
class StorefrontPublicationRightSharedTest : public StorefrontPublicationRightTest {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        put("roles/Vitrine", Map{{"nom", "Vitrine"}, {"permissions", docdb::Array{Value("gererSiteVitrine")}},
                                 {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Vitrine"},
                                               {"code", "5001"}, {"status", true}});
        put("boutiques/B1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}, {"nom", "Sow SARL"}}},
                                {"site_web", Map{{"actif", true}, {"slug", "kaloum"}}}});
        put("produits/p1", kPublicationProduct);
        world.useDatabase(server->connectedDevice());
        // The till must have caught up with the server before a test reads the product through it.
        ASSERT_TRUE(server->settle());
    }
    void TearDown() override {
        // The world leaves the server's device before the server goes away; after a skipped SetUp
        // the pointer is simply null.
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // Returns the data without checking that the document exists, so use it only for documents
    // that were seeded.
    Map onServer(const QString& path) { return await(server->store->getDocument(path, docdb::Source::Server)).data(); }

    std::unique_ptr<RemoteTestServer> server;
};

}  // namespace

TEST_F(StorefrontPublicationRightTest, TheWriterGivesTheStorefrontManagerThePublicationFlagAlone) {
    declareApplicationIndexes(*world.local);
    await(world.db().doc("produits/p1").set(kPublicationProduct));
    // The storefront manager lacks the product right, so even the publication flag alone is
    // refused when the writer asks for that right.
    EXPECT_TRUE(refusedByTheWriter([&] { await(writer(UserAction::ajouterModifierDesProduits).write({{product(), Map{{"publie_en_ligne", true}}}}, "t")); }))
        << "the product right stays the default";
    // The flag is allowed under this right but the price is not, and one forbidden field is enough
    // for a refusal.
    EXPECT_TRUE(refusedByTheWriter([&] {
        await(writer(UserAction::gererSiteVitrine).write({{product(), Map{{"publie_en_ligne", true}, {"prix_vente", 1}}}}, "t"));
    }));
    const ProduitBulkReport report = await(writer(UserAction::gererSiteVitrine).write({{product(), Map{{"publie_en_ligne", true}}}}, "t"));
    EXPECT_EQ(report.landedCount(), 1);
    const Map stored = await(world.db().doc("produits/p1").get()).data();
    EXPECT_EQ(stored.value("publie_en_ligne"), Value(true));
    // Still 45000 and not 1, so the refused patch left no part of itself behind.
    EXPECT_EQ(stored.value("prix_vente"), Value(45000));
}

TEST_F(StorefrontPublicationRightSharedTest, TheServerLetsAStorefrontManagerPublishButNotReprice) {
    // The same patch that passed on the embedded store, now also subject to the server: nothing
    // may be refused in the report or in the guard.
    const ProduitBulkReport report = await(writer(UserAction::gererSiteVitrine).write({{product(), Map{{"publie_en_ligne", true}}}}, "t"));
    ASSERT_TRUE(server->settle());
    EXPECT_TRUE(report.refused.empty());
    EXPECT_EQ(world.guard().lastWriteError(), std::nullopt);
    EXPECT_EQ(onServer("produits/p1").value("publie_en_ligne"), Value(true));

    // Goes round the bulk writer with a plain update, so the refusal comes from the server and not
    // from the writer's own check.
    EXPECT_THROW(await(world.db().doc("produits/p1").update(Map{{"prix_vente", 1000}})), std::exception) << "refused by the server";
    ASSERT_TRUE(server->settle());
    // Read on the server after settling, to show that 1000 did not reach it.
    EXPECT_EQ(onServer("produits/p1").value("prix_vente"), Value(45000)) << "the price is the product editors'";
}
