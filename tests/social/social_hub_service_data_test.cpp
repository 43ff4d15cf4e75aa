// The hub's reads over the application's sharing services on the embedded store: the published
// and unshared products, the promotions and the names of the most viewed products.
#include "sale/social_promotion_service.h"
#include "social/social_hub_service_data.h"
#include "social/social_pdf_services.h"
#include "social_fixture.h"
#include "support/recording_print_service.h"

namespace {

// The hub's data is built over the fixture's own presence, analytics and share, so a mark made
// through presence is seen by the reads under test.
class SocialHubServiceDataTest : public SocialFixture {
protected:
    RecordingPrintService print;
    SocialCatalogExportService catalogue{presence, print};
    SocialHubServiceData data{presence, analytics, share, catalogue, world.db(), world.guard()};
};

// Three of four products are published, one of these is marked shared, and two have views, so each
// read has something to leave out.
TEST_F(SocialHubServiceDataTest, ReadsTheShopsProductsPromotionsAndViewedNames) {
    putPublished("P1", "Riz parfumé");
    putPublished("P2", "Huile");
    putPublished("P3", "Sucre");
    putPublished("P4", "Brouillon", false);
    presence.markProductShared("B1", "P2");
    SocialPromotion promo;
    promo.id = "PR1";
    promo.code = "TABASKI";
    SocialPromotionService::save("B1", promo, world.db(), world.guard());
    // The summary is stored under the shop's id and maps product ids to view counts. P2 has no
    // entry, so it must be missing from the names even though it is published.
    await(world.db().doc("analytics_vitrine_summary/B1").set(docdb::Map{{"product_views", docdb::Map{{"P3", 9}, {"P1", 4}}}}));

    const std::vector<Produit> published = await(data.publishedProducts(shop()));
    QStringList ids;
    for (const Produit& p : published) ids << p.id;
    // Sorted because the order of the read isn't what is checked here.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"P1", "P2", "P3"}));
    const std::vector<Produit> unshared = await(data.unsharedPublishedProducts(shop()));
    ids.clear();
    for (const Produit& p : unshared) ids << p.id;
    ids.sort();
    // P2 drops out through its shared mark and P4 through being unpublished.
    EXPECT_EQ(ids, (QStringList{"P1", "P3"}));
    const std::vector<SocialPromotion> promotions = await(data.promotions(shop()));
    ASSERT_EQ(promotions.size(), 1u);
    EXPECT_EQ(promotions[0].code, "TABASKI");
    const QHash<QString, QString> names = await(data.productNames(shop()));
    EXPECT_EQ(names.value("P3"), "Sucre");
    EXPECT_EQ(names.value("P1"), "Riz parfumé");
    EXPECT_EQ(names.size(), 2);
}

// No summary is stored for B1 in the first call; in the second the shop id itself is empty. Both
// must give an empty result and not an error.
TEST_F(SocialHubServiceDataTest, AShopWithoutSummaryOrIdHasNoNames) {
    EXPECT_TRUE(await(data.productNames(shop())).isEmpty());
    EXPECT_TRUE(await(data.productNames(shop({}, QString()))).isEmpty());
}

// The "copy" source goes to the clipboard, and the same action must leave the shop's shared mark
// behind.
TEST_F(SocialHubServiceDataTest, CopyingTheShopLinkMarksItShared) {
    await(data.shareShopLink(shop(docdb::Map{{"slug", "kaloum"}}), QStringLiteral("copy")));
    EXPECT_TRUE(presence.hasSharedShop("B1"));
    EXPECT_EQ(clipboard.texts, QStringList{"https://shops.test/b/kaloum"});
}

}  // namespace
