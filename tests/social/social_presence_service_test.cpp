// The readiness checklist, the public addresses, the shared marks and the bio text of a shop.
#include "social_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"

using docdb::Map;
using docdb::Value;

namespace {

class SocialPresenceTest : public SocialFixture {};

// Three done steps of five give 60. An empty checklist must give 0, a case where the plain share
// would divide by zero.
TEST_F(SocialPresenceTest, ScoreIsTheShareOfDoneSteps) {
    SocialPresenceStatus s;
    EXPECT_EQ(s.maturityScore(), 0) << "no steps";
    s.checklist = {{"a", true}, {"b", true}, {"c", true}, {"d", false}, {"e", false}};
    EXPECT_EQ(s.completedSteps(), 3);
    EXPECT_EQ(s.maturityScore(), 60);
    EXPECT_EQ(s.withUnsharedCount(4).unsharedCount, 4);
}

// Of the four products, P3 is not published and P4 belongs to shop B2, so the count is 2. The slug
// is stored as "Kaloum" and must come out in lower case, both alone and inside the address.
TEST_F(SocialPresenceTest, StatusCountsPublishedProductsAndReadsInstagram) {
    putPublished("P1", "Riz");
    putPublished("P2", "Huile");
    putPublished("P3", "Sucre", false);
    putPublished("P4", "Autre", true, "B2");
    // The Instagram step is read from this settings document, not from the shop, so it must be
    // stored before the status is loaded.
    await(world.db().doc("social_commerce/B1").set(Map{{"instagram_business_account_id", "ig-1"}}));
    const Boutique b = shop(Map{{"actif", true}, {"slug", "Kaloum"}});
    const SocialPresenceStatus s = await(presence.loadStatus(b));
    EXPECT_EQ(s.publishedCount, 2);
    EXPECT_EQ(s.slug, "kaloum");
    EXPECT_EQ(s.shopUrl, "https://shops.test/b/kaloum");
    EXPECT_TRUE(s.done("site_active"));
    EXPECT_TRUE(s.done("products_published"));
    EXPECT_TRUE(s.done("instagram_ready"));
    EXPECT_FALSE(s.done("shop_shared"));
    // The load leaves its count in the local cache. localHubStatus below isn't awaited and gives
    // the same 2, so it depends on a load having run before it.
    EXPECT_EQ(presence.cachedPublishedCount("B1"), 2);
    EXPECT_FALSE(await(presence.loadHubStatus(b)).done("instagram_ready")) << "without the Meta part";
    const SocialPresenceStatus local = presence.localHubStatus(b);
    EXPECT_EQ(local.publishedCount, 2);
    EXPECT_FALSE(local.done("instagram_ready"));
}

TEST_F(SocialPresenceTest, NoEnterpriseGivesNothingAndReadsNothing) {
    // This product would count for B1 under E1, so the empty answers below come from the shop's
    // missing enterprise and not from an empty store.
    putPublished("P1", "Riz");
    Map m = shopMap();
    m.insert("entreprise", Map{});
    const Boutique b = Boutique::fromJson("B1", m);
    EXPECT_EQ(await(presence.countPublished(b)), 0);
    EXPECT_TRUE(await(presence.getPublishedProducts(b)).empty());
    EXPECT_TRUE(await(presence.getUnsharedPublishedProducts(b)).empty());
}

TEST_F(SocialPresenceTest, AnEmptyShopIdLeavesTheSharedStepsOpenAndReadsNoSettings) {
    // A mark is planted under the key of the empty id. If the status looked it up without checking
    // the id first, the shop would wrongly appear as shared.
    TestWorld::kv().write(LocalKeys::socialShopShared(""), true);
    const SocialPresenceStatus s = await(presence.loadStatus(shop({}, "")));
    EXPECT_FALSE(s.done("shop_shared"));
    EXPECT_FALSE(s.done("product_shared"));
    // An empty id must not write a count either, or shops without an id would all share one cache
    // entry.
    EXPECT_FALSE(TestWorld::kv().hasData(LocalKeys::vitrinePublishedCount(""))) << "nothing cached";
}

// The two shops differ in the domain's status and in the domain's capitals. While pending, the
// address stays on the public host with /b/ and the slug. Once active, the domain is put in lower
// case and replaces both, so a product moves from /b/kaloum/p/P1 to /p/P1.
TEST_F(SocialPresenceTest, OnlyAnActiveDomainTakesTheAddresses) {
    const Boutique pending = shop(Map{{"slug", "kaloum"}, {"domaine_personnalise", "shop.test"}, {"domaine_statut", "pending"}});
    EXPECT_EQ(presence.shopUrl(pending), "https://shops.test/b/kaloum");
    EXPECT_EQ(presence.productUrl(pending, QStringLiteral("P1")), "https://shops.test/b/kaloum/p/P1");
    const Boutique active = shop(Map{{"slug", "kaloum"}, {"domaine_personnalise", "Shop.Test"}, {"domaine_statut", "active"}});
    EXPECT_EQ(presence.shopUrl(active), "https://shop.test");
    EXPECT_EQ(presence.productUrl(active, QStringLiteral("P1")), "https://shop.test/p/P1");
}

TEST_F(SocialPresenceTest, SharedMarksAndCachedCountReadOnlyWhatTheyExpect) {
    auto& kv = TestWorld::kv();
    // A text where a map is expected counts as no product shared. The next mark must replace it
    // with a proper map, which then holds one entry.
    kv.write(LocalKeys::socialProductsShared("B1"), QStringLiteral("not a map"));
    EXPECT_FALSE(presence.hasSharedAnyProduct("B1"));
    presence.markProductShared("B1", "P1");
    EXPECT_TRUE(presence.isProductShared("B1", "P1"));
    EXPECT_EQ(kv.read(LocalKeys::socialProductsShared("B1")).toMap().size(), 1);
    // The text "true" is not accepted as a mark; markShopShared has to overwrite it before the
    // shop counts as shared.
    kv.write(LocalKeys::socialShopShared("B1"), QStringLiteral("true"));
    EXPECT_FALSE(presence.hasSharedShop("B1")) << "only the boolean";
    presence.markShopShared("B1");
    EXPECT_TRUE(presence.hasSharedShop("B1"));
    // The count is read more loosely than the mark: the text "12" gives 12, while "x" gives no
    // value at all. localHubStatus turns that missing value into 0.
    kv.write(LocalKeys::vitrinePublishedCount("B1"), QStringLiteral("12"));
    EXPECT_EQ(presence.cachedPublishedCount("B1"), 12);
    kv.write(LocalKeys::vitrinePublishedCount("B1"), QStringLiteral("x"));
    EXPECT_EQ(presence.cachedPublishedCount("B1"), std::nullopt);
    EXPECT_EQ(presence.localHubStatus(shop()).publishedCount, 0);
}

// Five are published and two marked, so P1, P3 and P5 remain. The marks filter just the unshared
// list: the published one still holds all five.
TEST_F(SocialPresenceTest, UnsharedProductsAreAmongTheFirstEight) {
    for (int i = 1; i <= 5; ++i) putPublished(QStringLiteral("P%1").arg(i), QStringLiteral("Produit %1").arg(i));
    presence.markProductShared("B1", "P2");
    presence.markProductShared("B1", "P4");
    const std::vector<Produit> unshared = await(presence.getUnsharedPublishedProducts(shop()));
    QStringList ids;
    for (const Produit& p : unshared) ids << p.id;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"P1", "P3", "P5"}));
    EXPECT_EQ(await(presence.getPublishedProducts(shop())).size(), 5u);
}

TEST_F(SocialPresenceTest, ContactPhoneAndBioText) {
    // A stored storefront phone wins even when blank, so "  " gives none instead of falling back
    // to 620000001. The shop's own phone is used when the storefront has no phone stored, and a
    // usable value is trimmed.
    EXPECT_EQ(SocialPresenceService::contactPhone(shop(Map{{"telephone", "  "}})), std::nullopt) << "a blank storefront phone";
    EXPECT_EQ(SocialPresenceService::contactPhone(shop()), QString("620000001")) << "never stored: the shop's";
    EXPECT_EQ(SocialPresenceService::contactPhone(shop(Map{{"telephone", " 621 "}})), QString("621"));
    // Set before the text is built because its labels are expected in French.
    AppTranslations::setLocale("fr_FR");
    const Boutique b = shop(Map{{"titre", "Shop"}, {"slug", "kaloum"}, {"telephone", "622"}});
    EXPECT_EQ(presence.buildBioLinkText(b), QString::fromUtf8("🛍 Shop\n📦 Catalogue : https://shops.test/b/kaloum\n📱 Contact : 622"));
}

}  // namespace
