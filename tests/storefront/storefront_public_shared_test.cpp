// The public documents written from a till of a shared server by a user who manages the
// storefront: the shop's and the enterprise's pages, the mapping, the slug checks across
// enterprises and the unpublishing pass the server's rules.
#include "app_indexes/application_indexes.h"
#include "session/boutique.h"
#include "session/entreprise.h"
#include "session/storefront_public_sync.h"
#include "storefront/storefront_enterprise_public_sync.h"
#include "storefront/storefront_slug_service.h"

#include "foundation/write_guard_service.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/session_world.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

// Seeds go straight into the server's store with put(), while the tests act through world.db(),
// which SetUp points at a device connected to that server. What a test writes is therefore subject
// to the server's rules, and what it seeds does not pass through the device. onServer() then reads
// the server's own copy to see what really landed.
class StorefrontPublicSharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves server null, and TearDown still runs after it, so TearDown must cope with
        // an empty pointer.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // gererSiteVitrine is the role's single permission, so whatever the test manages to write
        // rests on that right alone.
        put("roles/Vitrine", Map{{"nom", "Vitrine"}, {"permissions", docdb::Array{Value("gererSiteVitrine")}},
                                 {"entreprise", Map{{"id", "E1"}}}, {"is_system", false}});
        // The document is keyed by the server's own uid and names the role by its id, "Vitrine",
        // which ties the connected user to the role above.
        put("utilisateurs/" + server->uid, Map{{"nom", "Mariama"}, {"entreprise", Map{{"id", "E1"}}}, {"role", "Vitrine"},
                                               {"code", "5001"}, {"status", true}});
        put("entreprises/E1", Map{{"nom", "Sow SARL"}, {"site_web", Map{{"actif", true}, {"slug", "groupe-sow"}}}});
        // The token is there to be held back: the till must not see it, yet the public page must
        // still say that SMS is active. The active custom domain is what gives the shop a mapping
        // document.
        put("boutiques/B1", Map{{"nom", "Kaloum"},
                                {"entreprise", Map{{"id", "E1"}, {"nom", "Sow SARL"}}},
                                {"token", "sms-secret"},
                                {"sid", "sid-1"},
                                {"sender_name", "KALOUM"},
                                {"site_web", Map{{"actif", true}, {"slug", "kaloum"}, {"domaine_personnalise", "kaloum.test"},
                                                 {"domaine_statut", "active"}}}});
        // Already public before the test starts, so that its removal can be seen when the shop is
        // unpublished.
        put("produits_vitrine/p1", Map{{"boutique_id", "B1"}, {"nom", "Riz"}});
        // Another enterprise: a published shop and an unpublished one.
        put("boutiques/X1", Map{{"nom", "Dixinn"}, {"entreprise", Map{{"id", "E2"}}}, {"site_web", Map{{"slug", "dixinn"}}}});
        // X2 exists only as public documents, whereas X1 has its slug only in its settings. The
        // slug checks below depend on that difference.
        put("boutiques_public/X2", Map{{"boutique_id", "X2"}, {"entreprise_id", "E2"}, {"slug", "ratoma"}, {"actif", true}});
        put("domaines_vitrine/ratoma.test", Map{{"boutique_id", "X2"}, {"slug", "ratoma"}, {"actif", true}});
        // Done last, once the server holds the role, the user and the shops; from here on
        // world.db() is the till.
        world.useDatabase(server->connectedDevice());
    }
    void TearDown() override {
        // The world goes back to its local database before the server that supplied the connected
        // device is destroyed.
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // A missing document gives nullopt, which lets EXPECT_FALSE stand for "deleted or not there".
    std::optional<Map> onServer(const QString& path) {
        const docdb::DocumentSnapshot snap = await(server->store->getDocument(path, docdb::Source::Server));
        return snap.exists() ? std::optional<Map>(snap.data()) : std::nullopt;
    }
    // Read through the till rather than built from the seed, so the shop holds only what the
    // server lets this user see.
    Boutique shopAsTheTillReadsIt() { return Boutique::fromJson("B1", await(world.db().doc("boutiques/B1").get()).data()); }

    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
};

}  // namespace

TEST_F(StorefrontPublicSharedTest, ATillPublishesAndUnpublishesTheShopAndItsEnterprise) {
    const Boutique shop = shopAsTheTillReadsIt();
    ASSERT_FALSE(shop.hasServiceSecrets()) << "the server keeps the token back";
    await(StorefrontPublicSync::syncBoutique(world.db(), world.guard(), shop));
    // Every check on the server waits for settle(), and a refused write is then looked for in the
    // guard's last error.
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(world.guard().lastWriteError(), std::nullopt);
    const std::optional<Map> published = onServer("boutiques_public/B1");
    ASSERT_TRUE(published);
    EXPECT_EQ(published->value("sms_actif"), Value(true)) << "from the token's marker";
    EXPECT_EQ(onServer("domaines_vitrine/kaloum.test").value_or(Map()).value("boutique_id"), Value("B1"));
    EXPECT_TRUE(onServer("domaines_vitrine/ratoma.test")) << "another enterprise's mapping stays";

    const Entreprise e = Entreprise::fromJson("E1", await(world.db().doc("entreprises/E1").get()).data());
    await(StorefrontEnterprisePublicSync::syncEntreprise(world.db(), world.guard(), e));
    ASSERT_TRUE(server->settle());
    // X2 is published too but belongs to E2, so a list of one shows that the enterprise's page is
    // limited to its own shops.
    const docdb::Array listed = onServer("entreprises_public/E1").value_or(Map()).value("boutiques").toArray();
    ASSERT_EQ(listed.size(), 1u) << "its own shop only";
    EXPECT_EQ(listed[0].toMap().value("slug"), Value("kaloum"));

    // Slugs are checked across enterprises through what they publish, and no query is refused.
    const StorefrontSlugService slugs(world.db());
    // "ratoma" is taken by X2's public page and "groupe-sow" by E1's own enterprise page, while
    // "dixinn" sits only in X1's settings and counts as free. "kaloum" stays free to B1, which
    // holds it.
    EXPECT_FALSE(await(slugs.isSlugAvailable("ratoma", "B1", "E1")));
    EXPECT_TRUE(await(slugs.isSlugAvailable("dixinn", "B1", "E1")));
    EXPECT_FALSE(await(slugs.isSlugAvailable("groupe-sow", "B1", "E1")));
    EXPECT_TRUE(await(slugs.isSlugAvailable("kaloum", "B1", "E1")));

    put("boutiques/B1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"site_web", Map{{"actif", false}, {"slug", "kaloum"}}}});
    ASSERT_TRUE(server->settle());
    // shop was read before the change and still carries the active site and its domain; the patch
    // brings the new state. The page, the domain mapping and the public product must all go, while
    // X2's page stays.
    await(StorefrontPublicSync::applyBoutiquePatch(world.db(), world.guard(), shop, Map{{"site_web", Map{{"actif", false}}}}));
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(world.guard().lastWriteError(), std::nullopt);
    EXPECT_FALSE(onServer("boutiques_public/B1"));
    EXPECT_FALSE(onServer("domaines_vitrine/kaloum.test"));
    EXPECT_FALSE(onServer("produits_vitrine/p1"));
    EXPECT_TRUE(onServer("boutiques_public/X2"));
}
