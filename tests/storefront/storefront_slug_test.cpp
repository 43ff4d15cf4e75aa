// Slug availability for shops and enterprises, in one space through the public documents, and
// the enterprise's public address.
#include "app_indexes/application_indexes.h"
#include "storefront/storefront_enterprise_service.h"
#include "storefront/storefront_query_offline_safe.h"
#include "storefront/storefront_slug_service.h"

#include "docdb/local_client.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Sets up two enterprises whose slugs are held in different ways, published or only in settings,
// so that each case shows which documents a check relies on. The helpers ask the real services
// over world.db(), and the world's fault-injecting client lets one test make their reads fail.
class StorefrontSlugTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
        // E1's shops: B1 publishes "kaloum"; B2 holds "matam" in its settings, unpublished.
        put("boutiques/B1", shop("E1", "kaloum"));
        put("boutiques_public/B1", Map{{"boutique_id", "B1"}, {"entreprise_id", "E1"}, {"slug", "kaloum"}, {"actif", true}});
        put("boutiques/B2", shop("E1", "matam"));
        // E2: an unpublished shop holding "dixinn", a published enterprise page "groupe-sow".
        put("boutiques/X1", shop("E2", "dixinn"));
        // The slug in the settings differs on purpose from the published one below, so a check
        // that read the wrong document would give the opposite answer.
        put("entreprises/E2", Map{{"nom", "Sow"}, {"site_web", Map{{"slug", "ratoma"}}}});
        put("entreprises_public/E2", Map{{"entreprise_id", "E2"}, {"slug", "groupe-sow"}, {"actif", true}});
    }
    // Settings are marked inactive for each shop, B1 included; "kaloum" counts as published
    // because of its document in boutiques_public.
    static Map shop(const QString& entrepriseId, const QString& slug) {
        return Map{{"nom", slug}, {"entreprise", Map{{"id", entrepriseId}}}, {"site_web", Map{{"actif", false}, {"slug", slug}}}};
    }
    void put(const QString& path, const Map& data) { await(world.db().doc(path).set(data)); }
    // Asks on behalf of E1 unless told otherwise, so B1 and B2 are the enterprise's own shops and
    // X1 is foreign.
    bool shopFree(const QString& slug, const QString& shopId, const QString& entrepriseId = "E1") {
        return await(StorefrontSlugService(world.db()).isSlugAvailable(slug, shopId, entrepriseId));
    }
    bool enterpriseFree(const QString& slug, const QString& entrepriseId) {
        return await(StorefrontEnterpriseService(world.db(), "vitrine.dorvik.test").isSlugAvailable(slug, entrepriseId));
    }

    // faulty puts the client used by the fallback test into the world; without a failure set on
    // it, reads go through.
    TestWorld world{{.start = QDateTime(QDate(2026, 3, 5), QTime(9, 30)), .faulty = true}};
};

}  // namespace

TEST_F(StorefrontSlugTest, AShopsSlugIsFreeOnlyToItsHolder) {
    struct Case {
        const char* name;
        QString slug, shop;
        bool free;
    };
    // Slugs are trimmed and lower-cased before comparing, so " Kaloum " is B1's own "kaloum". A
    // shop is blocked by the unpublished slugs of its own enterprise ("matam") but not by those of
    // another ("dixinn"), and a slug that is blank after trimming is never free.
    const std::vector<Case> cases = {
        {"its own published slug, spelt loosely", " Kaloum ", "B1", true},
        {"another shop's published slug", "kaloum", "B9", false},
        {"another shop's unpublished slug of the enterprise", "matam", "B1", false},
        {"its own unpublished slug", "matam", "B2", true},
        {"an enterprise's published slug", "groupe-sow", "B1", false},
        {"a new slug", "hamdallaye", "B1", true},
        {"a blank slug", "   ", "B1", false},
        // Another enterprise's private shop records are never read.
        {"another enterprise's unpublished shop", "dixinn", "B1", true},
    };
    for (const Case& c : cases) EXPECT_EQ(shopFree(c.slug, c.shop), c.free) << c.name;
}

TEST_F(StorefrontSlugTest, AnEnterprisesSlugIsFreeUnlessAShopOrAnotherEnterprisePublishesIt) {
    // Matches E2's own public page once trimmed and lower-cased, so it does not block its holder,
    // while E1 is refused the same slug.
    EXPECT_TRUE(enterpriseFree(" Groupe-Sow ", "E2")) << "its own";
    EXPECT_FALSE(enterpriseFree("groupe-sow", "E1"));
    EXPECT_FALSE(enterpriseFree("kaloum", "E1")) << "a shop publishes it, even one of its own";
    EXPECT_FALSE(enterpriseFree("kaloum", "E2"));
    EXPECT_FALSE(enterpriseFree("", "E1"));
    EXPECT_TRUE(enterpriseFree("ratoma", "E1")) << "another enterprise's unpublished settings are its own";
    EXPECT_TRUE(enterpriseFree("sow-groupe", "E1"));
}

// The server first, then the cache; the cache's failure is the caller's.
TEST_F(StorefrontSlugTest, AFailedReadFallsBackToTheCacheWhoseFailureIsRaised) {
    auto& faulty = *world.faulty;
    // The count starts from zero here, so the two reads checked below belong to this query alone.
    faulty.resetCalls();
    // One failure is allowed: the first read raises Unavailable and the second finds B1's public
    // page, which makes one document in two calls.
    faulty.failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::Unavailable, "offline"), false, 1);
    const docdb::QuerySnapshot snap =
        await(getStorefrontQueryOfflineSafe(world.db().collection("boutiques_public").whereEqualTo("slug", "kaloum")));
    EXPECT_EQ(snap.docs().size(), 1u);
    EXPECT_EQ(faulty.calls(docdb::FaultyClient::Kind::QueryRead), 2);

    // Now both reads fail.
    faulty.failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::Unavailable, "offline"), false, 2);
    // The slug check raises the error instead of answering, so an unreachable database is not
    // taken for a free or a taken slug.
    EXPECT_THROW(shopFree("kaloum", "B1"), docdb::Error);
}

TEST(StorefrontEnterpriseUrl, TheDefaultHostsPageOrTheCustomDomain) {
    EXPECT_EQ(StorefrontEnterpriseService::publicEnterpriseUrlFor("vitrine.dorvik.test", " Groupe-Sow "),
              "https://vitrine.dorvik.test/e/groupe-sow");
    EXPECT_EQ(StorefrontEnterpriseService::publicEnterpriseUrlFor("vitrine.dorvik.test", "groupe-sow", " HTTPS://www.Sow.Test/ "),
              "https://sow.test");
    EXPECT_EQ(StorefrontEnterpriseService::publicEnterpriseUrlFor("vitrine.dorvik.test", "groupe-sow", "  "),
              "https://vitrine.dorvik.test/e/groupe-sow");
    // A null database is enough, as building the address needs only the host and the slug.
    const StorefrontEnterpriseService service(docdb::Database(nullptr), " vitrine.dorvik.test ");
    EXPECT_EQ(service.publicEnterpriseUrl("Groupe-Sow"), "https://vitrine.dorvik.test/e/groupe-sow");
}
