// The configuration hub's categories and tiles for a shop and a user, and where it opens.
#include "roles/role_permission_service.h"
#include "session/utilisateur.h"
#include "shop_admin/config_boutique_category.h"
#include "shop_admin/config_boutique_page_state.h"
#include "shop_admin/storefront_logo_service.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {
// The online category and the roles tile depend on who asks: the tests compare a cashier with a
// code to a root user without one.
Utilisateur hubUser(const QString& code, const QString& role, bool root = false) {
    Map m{{"nom", "Awa"}, {"code", code}, {"role", role}, {"entreprise", Map{{"id", "E1"}}}, {"is_root", root}};
    return Utilisateur::fromJson("u1", m);
}
// The type of business decides whether the shop category gets the tiles for tables and
// reservations.
Boutique shop(const QString& type) {
    Map m{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"type_activite", type}};
    return Boutique::fromJson("b1", m);
}
// Keeps the order, so the tests fix the sequence of the categories as well as their presence.
QStringList titles(const std::vector<ConfigBoutiqueCategory>& cats) {
    QStringList t;
    for (const auto& c : cats) t << c.titleKey;
    return t;
}
QStringList tiles(const ConfigBoutiqueCategory& c) {
    QStringList t;
    for (const auto& tile : c.tiles) t << tile.titleKey;
    return t;
}
}  // namespace

TEST(ConfigBoutiqueHub, ACashierWithoutOnlineRightsStartsOnTheTeamWithUsersAlone) {
    TestWorld world;
    const Utilisateur cashier = hubUser("1234", "Caissier");
    // The empty callback will do here because no tile is run.
    const auto cats = ConfigBoutiqueHub::buildCategories(shop("Commerce générale"), cashier, world.roles(), {});
    EXPECT_EQ(titles(cats), (QStringList{"config_section_team", "config_section_messaging", "config_section_finance",
                                         "config_section_shop"}));
    // There is no online category in this list, so the index falls back to 0, which is the team.
    EXPECT_EQ(BoutiqueOnlineConfig::onlineHubCategoryIndex(cats), 0);
    EXPECT_TRUE(BoutiqueOnlineConfig::buildBoutiqueOnlineQuickActions(cashier, world.roles(), {}).empty());
    EXPECT_EQ(tiles(cats[0]), QStringList{"users"});
    EXPECT_EQ(tiles(cats[2]), (QStringList{"djomy_settings", "currency_exchange_settings", "currency_archives_title",
                                           "bank_information", "invoice_footer_signature"}));
    // A shop of type "Café & bar" gets four tiles in this category, as the next test shows; this
    // one gets the last two.
    EXPECT_EQ(tiles(cats[3]), (QStringList{"other_settings", "copy_categories_products"})) << "not a restaurant";
}

TEST(ConfigBoutiqueHub, AnOwnerGetsTheOnlineCategoryFirstAndEveryTileRunsItsAction) {
    TestWorld world;
    const Utilisateur owner = hubUser(QString(), "Root", true);
    std::vector<HubAction> ran;
    // Each tile carries its own action and passes it to this callback, so ran shows which tile did
    // what.
    const auto cats = ConfigBoutiqueHub::buildCategories(shop("Café & bar"), owner, world.roles(), [&](HubAction a) { ran.push_back(a); });
    // Ends the test on a wrong count, since the lines below index up to cats[4].
    ASSERT_EQ(cats.size(), 5u);
    EXPECT_EQ(cats[0].id, BoutiqueOnlineConfig::categoryId);
    EXPECT_EQ(BoutiqueOnlineConfig::onlineHubCategoryIndex(cats), 0);
    EXPECT_EQ(tiles(cats[0]), (QStringList{"ma_vitrine_hub_title", "public_website_settings",
                                           "storefront_publish_products",
                                           "public_enterprise_website_settings", "social_hub_menu_meta", "social_presence_menu"}));
    EXPECT_EQ(tiles(cats[1]), (QStringList{"users", "roles_permissions"}));
    EXPECT_EQ(tiles(cats[4]), (QStringList{"sections_tables_settings", "reservations", "other_settings", "copy_categories_products"}));
    QStringList quick;
    // The quick actions are four of the six online tiles, in the same order.
    for (const auto& t : BoutiqueOnlineConfig::buildBoutiqueOnlineQuickActions(owner, world.roles(), {})) quick << t.titleKey;
    EXPECT_EQ(quick, (QStringList{"ma_vitrine_hub_title", "public_website_settings", "storefront_publish_products", "social_hub_menu_meta"}));
    // Tile 2 of the last category is "other_settings" in the list checked above. Two tiles from
    // different categories are run, so a callback bound to the wrong action would show.
    cats[4].tiles[2].run();
    cats[2].tiles[1].run();
    EXPECT_EQ(ran, (std::vector<HubAction>{HubAction::otherSettings, HubAction::whatsappSettings}));
}

TEST(ConfigBoutiqueHub, TheOpeningIndexIsClampedAndAPhonesBackClosesTheSectionFirst) {
    // Four categories have the indexes 0 to 3, so an opening index of 9 becomes 3. With no
    // category at all the result is 0 and not -1.
    ConfigBoutiquePageState s(4, 9);
    EXPECT_EQ(s.selected(), 3);
    EXPECT_EQ(ConfigBoutiquePageState(0, 2).selected(), 0);
    // Choosing an index does not open its section: a phone starts on the list, and openSection
    // leads further.
    EXPECT_FALSE(s.sectionOpen());
    s.openSection(2);
    EXPECT_TRUE(s.sectionOpen());
    EXPECT_TRUE(s.back()) << "the first back returns to the list";
    EXPECT_FALSE(s.back()) << "the second leaves the page";
    // With a single category there is no list to return to, so the first back already leaves the
    // page.
    ConfigBoutiquePageState one(1, 0);
    EXPECT_TRUE(one.sectionOpen()) << "one category: its section from the start";
    EXPECT_FALSE(one.back());
}

TEST(ConfigBoutiqueHub, ALogoIsAnAddressInlineImageDataOrNothing) {
    // Spaces around the address are ignored.
    EXPECT_TRUE(StorefrontLogoService::isHttpUrl(" https://cdn.example/logo.png "));
    // An address has no bytes to decode, so the result is empty and the caller must use the
    // address itself.
    EXPECT_FALSE(StorefrontLogoService::decodeLogoBytes("https://cdn.example/logo.png"));
    for (const char* none : {"", "   ", "not an image %%"}) EXPECT_FALSE(StorefrontLogoService::decodeLogoBytes(none)) << none;
    // The part up to the comma is a header and is cut off; only the rest is decoded as base64.
    EXPECT_EQ(StorefrontLogoService::decodeLogoBytes("data:image/png;base64,aGVsbG8="), QByteArray("hello"));
}
