// The selling screen's arrangement by width and its order buttons by role and shop kind.
#include "selling/selling_screen_layout.h"

#include "selling_world.h"

#include <gtest/gtest.h>

using namespace SellingScreenLayout;
using selling_fixture::makeShop;
using selling_fixture::userMap;

namespace {
// A null role builds the user without any role, the case the button test labels admin; this is not
// the same as an empty role name.
std::optional<Utilisateur> user(const char* role) {
    if (!role) return Utilisateur::fromJson("U", userMap("U", "Awa"));
    return Utilisateur::fromJson("U", userMap("U", "Awa", QString::fromLatin1(role)));
}
// Writes the buttons as one string, primary first, with a star after each one that saves as
// pro-forma. A payment button beside a pro-forma save reads "pay save*".
QString keys(const OrderButtons& b) {
    QStringList out;
    if (b.primary) out << b.primary->key + (b.primary->proformat ? "*" : "");
    if (b.secondary) out << b.secondary->key + (b.secondary->proformat ? "*" : "");
    return out.join(' ');
}
}  // namespace

// Each limit is tested on both sides: 1100 is still desktop and 1099 is tablet, 600 is still
// tablet and 599 is mobile.
TEST(SellingScreenLayout, WidthsGiveTheirArrangementAndShares) {
    const std::pair<double, Arrangement> cases[] = {{1500, Arrangement::desktop}, {1100, Arrangement::desktop},
                                                    {1099, Arrangement::tablet},  {600, Arrangement::tablet},
                                                    {599, Arrangement::mobile},   {250, Arrangement::mobile}};
    for (auto [w, a] : cases) EXPECT_EQ(arrangementFor(w), a) << w;
    EXPECT_EQ(sharesFor(Arrangement::desktop).catalogue, 6);
    EXPECT_EQ(sharesFor(Arrangement::desktop).cart, 3);
    EXPECT_EQ(sharesFor(Arrangement::tablet).catalogue, 7);
    EXPECT_EQ(sharesFor(Arrangement::tablet).cart, 3);
}

// Servers and commercial users get a single pro-forma button and no payment. The cart and mobile
// buttons differ in one case only, the retail shop without a role, where the key changes from
// proforma to proforma_invoice.
TEST(SellingScreenLayout, ButtonsFollowTheRoleAndTheShop) {
    const Boutique retail = makeShop(), resto = makeShop("Restauration"), pressing = makeShop("Pressing & blanchisserie");
    struct Case {
        const char* role;
        Boutique shop;
        QString cart, mobile;
    } cases[] = {
        {"Serveur", resto, "save*", "save*"},
        {"Serveur", retail, "save*", "save*"},
        {"Commerciale", resto, "save*", "save*"},
        {"Commerciale", pressing, "pressing_deposit_ticket*", "pressing_deposit_ticket*"},
        {"Commerciale", retail, "order_form*", "order_form*"},
        {nullptr, retail, "pay proforma*", "pay proforma_invoice*"},
        {nullptr, resto, "pay save*", "pay save*"},
        {"Caissier", pressing, "pay pressing_deposit_ticket*", "pay pressing_deposit_ticket*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys(cartButtons(user(c.role), c.shop)), c.cart) << (c.role ? c.role : "admin") << c.shop.typeActivite.value_or("").toStdString();
        EXPECT_EQ(keys(mobileButtons(user(c.role), c.shop)), c.mobile) << (c.role ? c.role : "admin");
    }
    // The limit of 700 is exclusive, and a count of 1 gives false even at 500.
    EXPECT_FALSE(sideBySide(2, 700));
    EXPECT_TRUE(sideBySide(2, 699));
    EXPECT_FALSE(sideBySide(1, 500));
}

// An empty cart has no badge at all rather than a "0". The list view switches to the grid, and
// from there the switch only alternates between grid and table.
TEST(SellingScreenLayout, BadgeAndViewSwitch) {
    EXPECT_EQ(cartBadge(0), std::nullopt);
    EXPECT_EQ(cartBadge(3), QStringLiteral("3"));
    EXPECT_EQ(toggled(ProduitViewMode::grid), ProduitViewMode::table);
    EXPECT_EQ(toggled(ProduitViewMode::table), ProduitViewMode::grid);
    EXPECT_EQ(toggled(ProduitViewMode::list), ProduitViewMode::grid);
}
