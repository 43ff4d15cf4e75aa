/*
 * Checks the entries of the drawer, the tabs of the bottom bar and the screens both of them open.
 * DrawerMenuBuilder builds entries from the signed-in user's rights and shop, and shownEntries
 * drops those he may not see. ShellNavigation then takes an entry or a tab index, settles on a
 * shop, if need be through the shop sheet, and hands a route with its arguments to the navigator.
 * The navigator, sheet and cash doubles record what they receive. A user must be signed in before
 * entries are built, since the list follows his rights.
 */
#include "shell/bottom_bar_tabs.h"
#include "shell/drawer_menu.h"
#include "shell/shell_navigation.h"
#include "shell/shell_routes.h"
#include "shell_fixture.h"

namespace {

// Filters through shownEntries, so denied entries do not appear. The divider gets a dash of its
// own, which lets tests compare its position too.
QStringList labels(const std::vector<DrawerEntry>& entries) {
    QStringList out;
    for (const DrawerEntry& e : DrawerMenuBuilder::shownEntries(entries))
        out << (e.open == DrawerOpen::divider ? QStringLiteral("—") : e.labelKey);
    return out;
}

QStringList tabKeys() {
    QStringList out;
    // This helper stands outside the fixture, so it reads the global session; that must be the one
    // the running test signed in to.
    for (const BottomTab& t : BottomBarTabs::visibleTabs(g_shellSession)) out << t.labelKey;
    return out;
}

// Finds an entry by its fixed number, not by its position, and gives null when the list was built
// without it. The pointer leads into the caller's vector and is valid only while that vector lives
// unchanged.
const DrawerEntry* entry(const std::vector<DrawerEntry>& entries, int number) {
    for (const DrawerEntry& e : entries)
        if (e.number == number) return &e;
    return nullptr;
}

// A sheet that records what it was asked.
struct FakeSheet : ShopSheetPresenter {
    std::vector<Boutique> shown;
    std::function<void(const Boutique&)> pick;
    std::function<void()> onQuit, onDismissed;
    bool open = false;
    // Quitting reports twice, first the quit and then the dismissal, while a tap outside reports
    // the dismissal alone. Code that listens to both must not count one quit as two events. The
    // sheet is already marked closed when the callbacks run.
    void quit() {
        open = false;
        if (onQuit) onQuit();
        if (onDismissed) onDismissed();
    }
    void tapOutside() {
        open = false;
        if (onDismissed) onDismissed();
    }
    // Counts only closings asked for by the code under test; quit and tapOutside leave it alone.
    int closes = 0;
    // Only stores the shops and callbacks. Nothing further happens until the test picks, quits or
    // taps outside.
    void showShopSheet(const std::vector<Boutique>& shops, std::function<void(const Boutique&)> onPick,
                       std::function<void()> quitting, std::function<void()> dismissed) override {
        shown = shops;
        pick = std::move(onPick);
        onQuit = std::move(quitting);
        onDismissed = std::move(dismissed);
        open = true;
    }
    void closeShopSheet() override {
        open = false;
        ++closes;
    }
    bool shopSheetOpen() const override { return open; }
};

class DrawerMenuTest : public ShellTest {};

TEST_F(DrawerMenuTest, Owner_SeesEveryEntryInOrder) {
    signIn(owner());
    EXPECT_EQ(labels(DrawerMenuBuilder::buildMenuItems(session.get())),
              (QStringList{"dashboard", "cash_register", "invoices", "proforma_invoices", "cash_movement", "clients",
                           "coupons", "categories", "articles", "inventory", "warehouses", "suppliers",
                           "purchase_orders", "stock_movement", "ma_vitrine_hub_title", "shops", "—", "printers",
                           "my_account", "logout"}));
    // The tabs are not a prefix of the drawer: their label is "client" where the drawer says
    // "clients", and that tab comes before cash movements.
    EXPECT_EQ(tabKeys(), (QStringList{"dashboard", "cash_register", "invoices", "client", "cash_movement", "articles"}));
}

TEST_F(DrawerMenuTest, StaffWithoutRights_SeesOnlyTheEntriesWithoutPermission) {
    grantRole("Vide", {});
    signIn(staff("Vide"));
    // These entries need no permission, so a role with an empty list of rights still gets them.
    EXPECT_EQ(labels(DrawerMenuBuilder::buildMenuItems(session.get())), (QStringList{"dashboard", "—", "my_account", "logout"}));
    // With electronic payment switched on for his shop.
    Map own = shop("b-2", "Taouyah", {{"djomy_actif", Value(true)}});
    Map u = staff("Vide");
    u.insert("boutique", own);
    signIn(u);
    // The payment entry depends on the shop's flag alone: the role still has no rights, yet the
    // entry appears.
    EXPECT_EQ(labels(DrawerMenuBuilder::buildMenuItems(session.get())),
              (QStringList{"dashboard", "boutique_djomy_menu", "—", "my_account", "logout"}));
    EXPECT_EQ(tabKeys(), QStringList{"dashboard"});
}

// Each default role, as its built-in rights stand: an entry shows only where its screen opens.
TEST_F(DrawerMenuTest, EachDefaultRoleSeesTheEntriesOfItsRights) {
    const QStringList tail{"—", "my_account", "logout"};
    const QStringList stock{"categories", "articles", "inventory", "warehouses", "suppliers", "purchase_orders", "stock_movement"};
    // No rights are granted here, so the rows depend on the built-in ones. Changing a default
    // role's rights means changing its row. The shared tail has no printers entry, so roles that
    // have it spell out their ending.
    const std::vector<std::pair<QString, QStringList>> cases{
        {"Administrateur", QStringList{"dashboard", "cash_register", "invoices", "proforma_invoices", "cash_movement", "clients", "coupons"}
                               + stock + QStringList{"ma_vitrine_hub_title", "shops", "—", "printers", "my_account", "logout"}},
        {"Manager", QStringList{"dashboard", "cash_register", "invoices", "proforma_invoices", "cash_movement", "clients", "coupons"} + stock
                        + QStringList{"—", "printers", "my_account", "logout"}},
        {"Caissier", QStringList{"dashboard", "cash_register", "invoices", "proforma_invoices", "cash_movement", "clients", "coupons",
                                 "articles", "—", "printers", "my_account", "logout"}},
        {"Commerciale", QStringList{"dashboard", "cash_register", "invoices", "proforma_invoices", "coupons"} + tail},
        {"Serveur", QStringList{"dashboard", "cash_register", "invoices", "clients", "coupons", "—", "printers", "my_account", "logout"}},
        {"Cuisinier", QStringList{"dashboard"} + tail},
        {"Collaborateur", QStringList{"dashboard", "invoices", "proforma_invoices", "clients", "coupons", "categories", "articles",
                                      "stock_movement"} + tail},
    };
    for (const auto& [role, shown] : cases) {
        SCOPED_TRACE(role.toStdString());
        signIn(staff(role));
        // Joining both lists into one string makes a failure print them in readable form.
        EXPECT_EQ(labels(DrawerMenuBuilder::buildMenuItems(session.get())).join(' ').toStdString(), shown.join(' ').toStdString());
    }
    // Who only manages the site still reaches its hub.
    grantRole("Vitrine", {"gererSiteVitrine"});
    signIn(staff("Vitrine"));
    EXPECT_EQ(labels(DrawerMenuBuilder::buildMenuItems(session.get())), (QStringList{"dashboard", "ma_vitrine_hub_title"} + tail));
}

TEST_F(DrawerMenuTest, DeniedEntriesStayInTheListButTakeNoRoom) {
    grantRole("Vide", {});
    signIn(staff("Vide"));
    const auto all = DrawerMenuBuilder::buildMenuItems(session.get());
    // The full list is searched here, not the shown one: a denied entry keeps its number and can
    // be found, with permitted set to false.
    const DrawerEntry* articles = entry(all, 12);
    ASSERT_TRUE(articles);
    EXPECT_FALSE(articles->permitted);
}

TEST_F(DrawerMenuTest, OnlyProducts_TwoTabs) {
    grantRole("Rayon", {"consulterLesProduits"});
    signIn(staff("Rayon"));
    EXPECT_EQ(tabKeys(), (QStringList{"dashboard", "articles"}));
    EXPECT_TRUE(BottomBarTabs::canAccessIndex(session.get(), 0));
    // A tab's index is fixed and does not shift when others are hidden: articles keeps index 5
    // although it is the second of two visible tabs. Indexes outside 0 to 5, such as 6 and -1, are
    // refused.
    EXPECT_TRUE(BottomBarTabs::canAccessIndex(session.get(), 5));
    EXPECT_FALSE(BottomBarTabs::canAccessIndex(session.get(), 1));
    EXPECT_FALSE(BottomBarTabs::canAccessIndex(session.get(), 6));
    EXPECT_FALSE(BottomBarTabs::canAccessIndex(session.get(), -1));
}

TEST_F(DrawerMenuTest, Serveur_NeverSeesProforma) {
    // The role is given the sales right that brings up invoices, so the missing proforma entry is
    // not merely the effect of a missing right.
    grantRole("Serveur", {"consulterLesVentes", "accederAuPanier"});
    signIn(staff("Serveur"));
    const QStringList l = labels(DrawerMenuBuilder::buildMenuItems(session.get()));
    EXPECT_TRUE(l.contains("invoices"));
    EXPECT_FALSE(l.contains("proforma_invoices"));
}

TEST_F(DrawerMenuTest, Wording_PreparationModeAndRestaurant) {
    struct Case {
        const char* name;
        Map user;
        QString entry2, entry3;
        bool proforma, kitchen;
    };
    Map restaurant = shop("b-1", "Le Damier", {{"type_activite", Value("Restauration")}});
    // Preparation mode renames entries 2 and 3 and drops the proforma entry. A restaurant renames
    // only entry 3 and adds the kitchen entry, number 21.
    const std::vector<Case> cases = {
        {"plain shop", owner(), "cash_register", "invoices", true, false},
        {"preparation", owner({{"entreprise", Value(entreprise({{"mode_preparation", Value(true)}}))}}), "preparation",
         "orders", false, false},
        {"restaurant", owner({{"boutique", Value(restaurant)}}), "cash_register", "orders", true, true},
    };
    for (const Case& c : cases) {
        signIn(c.user);
        const auto all = DrawerMenuBuilder::buildMenuItems(session.get());
        ASSERT_TRUE(entry(all, 2)) << c.name;
        EXPECT_EQ(entry(all, 2)->labelKey, c.entry2) << c.name;
        EXPECT_EQ(entry(all, 3)->labelKey, c.entry3) << c.name;
        // The test is whether the entry was built at all, whatever its permission, because entry()
        // searches the unfiltered list.
        EXPECT_EQ(entry(all, 4) != nullptr, c.proforma) << c.name;
        EXPECT_EQ(entry(all, 21) != nullptr, c.kitchen) << c.name;
        const auto tabs = BottomBarTabs::visibleTabs(session.get());
        // Positions 1 and 2 match the tab indexes here because the owner sees every tab. The tabs
        // must use the same wording as the drawer.
        EXPECT_EQ(tabs[1].labelKey, c.entry2) << c.name;
        EXPECT_EQ(tabs[2].labelKey, c.entry3) << c.name;
    }
}

TEST_F(DrawerMenuTest, KitchenDisplay_NeedsItsRightInARestaurant) {
    Map u = staff("Cuisine", "b-4", "Le Damier");
    u.insert("boutique", shop("b-4", "Le Damier", {{"type_activite", Value("Restauration")}}));
    // The shop is a restaurant in both halves of the test; only the role's rights change, so the
    // kitchen right is what brings up the entry.
    grantRole("Cuisine", {"consulterLesVentes"});
    signIn(u);
    EXPECT_FALSE(labels(DrawerMenuBuilder::buildMenuItems(session.get())).contains("kitchen_display_menu"));
    grantRole("Cuisine2", {"consulterLesVentes", "accederEcranCuisine"});
    u.insert("role", Value("Cuisine2"));
    signIn(u);
    const QStringList l = labels(DrawerMenuBuilder::buildMenuItems(session.get()));
    EXPECT_TRUE(l.contains("kitchen_display_menu"));
    EXPECT_TRUE(l.contains("orders"));
}

// A staff account's record keeps the copy of his shop made with the record; the session's
// refresh reads the shop itself, so a shop made a restaurant since gives him its entries.
TEST_F(DrawerMenuTest, StaffAccount_TakesTheKindOfHisShopFromTheShopItself) {
    grantRole("Serveur", {"consulterLesVentes", "accederEcranCuisine"});
    signIn(staff("Serveur", "b-4", "Le Damier"));
    EXPECT_FALSE(labels(DrawerMenuBuilder::buildMenuItems(session.get())).contains("kitchen_display_menu"));
    await(docdb::Database(local).collection(QStringLiteral("boutiques")).doc(QStringLiteral("b-4")).set(
        shop("b-4", "Le Damier", {{"type_activite", Value("Restauration")}})));
    // Awaited after the shop document has been written, since the refresh has to find the
    // restaurant in it. The menu is then rebuilt without a new sign-in.
    await(LocalSession::saveBoutiqueToLocal(*session));
    const QStringList l = labels(DrawerMenuBuilder::buildMenuItems(session.get()));
    EXPECT_TRUE(l.contains("kitchen_display_menu"));
    EXPECT_TRUE(l.contains("orders"));
    EXPECT_TRUE(tabKeys().contains("orders"));
}

TEST_F(DrawerMenuTest, TabsShareTheIconsOfTheirDrawerEntries) {
    signIn(owner());
    const auto all = DrawerMenuBuilder::buildMenuItems(session.get());
    // Maps tab indexes to entry numbers. Tabs 3 and 4 cross over to entries 9 and 8, because the
    // two menus order clients and cash movements differently. A tab missing from the map makes
    // at() throw.
    const std::map<int, int> entryOfTab = {{0, 1}, {1, 2}, {2, 3}, {3, 9}, {4, 8}, {5, 12}};
    for (const BottomTab& t : BottomBarTabs::visibleTabs(session.get())) EXPECT_EQ(t.icon, entry(all, entryOfTab.at(t.index))->icon);
}

// ---- What entries and tabs open ------------------------------------------------------------------

class ShellNavigationTest : public ShellTest {
protected:
    RecordingNavigator nav;
    FakeSheet sheet;
    int drawerCloses = 0;
    std::unique_ptr<ShellNavigation> shell;
    // The base set-up has to run first, because the session and the cash double handed to the
    // shell come from it.
    void SetUp() override {
        ShellTest::SetUp();
        shell = std::make_unique<ShellNavigation>(nav, session.get(), sheet, cash.get(), [this] { ++drawerCloses; });
    }
    // Rebuilds the list on each call, so that it fits the user signed in at that moment. The
    // number must exist in the list, as the result is dereferenced unchecked.
    const DrawerEntry& find(int number) {
        entries = DrawerMenuBuilder::buildMenuItems(session.get());
        return *entry(entries, number);
    }
    // Keeps the entries alive after find returns its reference. The next find replaces them, so a
    // reference must not be kept across calls.
    std::vector<DrawerEntry> entries;
};

TEST_F(ShellNavigationTest, Articles_TapOpensTheFavourite_LongPressAsks) {
    signIn(owner());
    threeShops();
    setFavourite(shop("b-2", "Taouyah"));
    // Three shops are stored, but the favourite settles the choice, so a plain tap goes straight
    // to b-2 without the sheet.
    shell->activate(find(12));
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].kind, "push");
    EXPECT_EQ(nav.steps[0].route, ModuleRoutes::produits);
    EXPECT_EQ(ModuleArgs::shopOf(nav.steps[0].args)->id, "b-2");
    EXPECT_FALSE(nav.steps[0].args.value(ModuleArgs::withDrawer).toBool());
    EXPECT_EQ(drawerCloses, 1);

    shell->activate(find(12), true);
    ASSERT_TRUE(sheet.open);
    EXPECT_EQ(sheet.shown.size(), 3u);
    // Picks the third shop, b-3, which is not the favourite, so the new step proves that the pick
    // was used.
    sheet.pick(sheet.shown[2]);
    ASSERT_EQ(nav.steps.size(), 2u);
    EXPECT_EQ(ModuleArgs::shopOf(nav.steps[1].args)->id, "b-3");
    EXPECT_EQ(sheet.closes, 1);
    EXPECT_EQ(drawerCloses, 1);  // the drawer stays open under the new screen
    // The favourite is kept.
    EXPECT_EQ(LocalSession::getFavorisStore(kv())->id, "b-2");
}

TEST_F(ShellNavigationTest, QuittingTheSheet_OpensNothing) {
    signIn(owner());
    threeShops();
    // No favourite has been set and there are several shops, so even a plain tap has to ask.
    shell->activate(find(9));
    ASSERT_TRUE(sheet.open);
    sheet.quit();
    EXPECT_TRUE(nav.steps.empty());
    EXPECT_EQ(drawerCloses, 0);
}

TEST_F(ShellNavigationTest, Staff_NeverSeesTheSheet) {
    grantRole("Rayon", {"consulterLesProduits"});
    signIn(staff("Rayon"));
    threeShops();
    // Even a long press with three shops stored opens no sheet for a staff account; the step goes
    // to b-2.
    shell->activate(find(12), true);
    EXPECT_FALSE(sheet.open);
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(ModuleArgs::shopOf(nav.steps[0].args)->id, "b-2");
}

TEST_F(ShellNavigationTest, OnlyShop_IsTakenWithoutAsking) {
    signIn(owner());
    setShops({shop("b-1", "Madina")});
    // A long press asks for a choice, but with one shop there is nothing to choose, so the screen
    // opens at once.
    shell->activate(find(3), true);
    EXPECT_FALSE(sheet.open);
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].route, ModuleRoutes::commandes);
    EXPECT_FALSE(nav.steps[0].args.value(ModuleArgs::proFormat).toBool());
    shell->activate(find(4));
    // The invoice and proforma entries are told apart by this argument: false for entry 3, true
    // for entry 4.
    EXPECT_TRUE(nav.steps[1].args.value(ModuleArgs::proFormat).toBool());
}

TEST_F(ShellNavigationTest, ShopWithoutCashManagement_GetsTodaysSessionBeforeHandOver) {
    signIn(owner());
    // Switching caisse off in the shop is what makes the shell open a cash session before it
    // pushes the selling screen.
    setShops({shop("b-1", "Madina", {{"caisse", Value(false)}})});
    shell->activate(find(2));
    EXPECT_EQ(cash->opened, QStringList{"b-1:0"});
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].kind, "push");
    EXPECT_EQ(nav.steps[0].route, ModuleRoutes::boutiqueSale);
    // Already open, or a shop that manages its cash: nothing is opened.
    cash->open << "b-1";
    shell->activate(find(2));
    setShops({shop("b-3", "Kipé")});
    shell->activate(find(2));
    // The list still holds the single opening from the first tap: neither the session already open
    // for b-1 nor the shop b-3 has added one.
    EXPECT_EQ(cash->opened, QStringList{"b-1:0"});
}

TEST_F(ShellNavigationTest, PlainEntries_PushTheirRoute) {
    signIn(owner());
    shell->activate(find(22));
    shell->activate(find(17));
    shell->activate(find(1));
    ASSERT_EQ(nav.steps.size(), 3u);
    EXPECT_EQ(nav.steps[0].route, ModuleRoutes::parametres);
    // The printers entry leads to the general settings screen, so the tab argument is what lands
    // the user on the right page.
    EXPECT_EQ(nav.steps[0].args.value(ModuleArgs::tab).toString(), ModuleArgs::printersTab);
    EXPECT_EQ(nav.steps[1].route, ModuleRoutes::mouvementsStock);
    // The dashboard replaces the whole stack, whereas the other two entries are pushed on top of
    // it.
    EXPECT_EQ(nav.steps[2].kind, "replaceAll");
    EXPECT_EQ(nav.steps[2].route, ModuleRoutes::dashboard);
    // An entry without a long press ignores one.
    shell->activate(find(17), true);
    EXPECT_EQ(nav.steps.size(), 3u);
}

TEST_F(ShellNavigationTest, Tabs_ReplaceTheStackWithTheDrawerOffered) {
    signIn(owner());
    setShops({shop("b-1", "Madina")});
    int cancels = 0;
    for (int i : {2, 3, 4, 5}) shell->openTab(i, [&] { ++cancels; });
    // The selling tab is opened last so that its step is at index 4. It carries fromBottom, and
    // the loop over withDrawer can then cover the first four steps.
    shell->openTab(1, [&] { ++cancels; });
    const QStringList routes = {ModuleRoutes::commandes, ModuleRoutes::clients, ModuleRoutes::depenses,
                                ModuleRoutes::produits, ModuleRoutes::boutiqueSale};
    ASSERT_EQ(nav.steps.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(nav.steps[i].kind, "replaceAll");
        EXPECT_EQ(nav.steps[i].route, routes[i]);
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(nav.steps[i].args.value(ModuleArgs::withDrawer).toBool());
    EXPECT_TRUE(nav.steps[4].args.value(ModuleArgs::fromBottom).toBool());
    // Each tab succeeded, so the cancel callback, which reports a tab that did not open, must not
    // have run.
    EXPECT_EQ(cancels, 0);
}

TEST_F(ShellNavigationTest, Tabs_RefusedOrQuit_Cancel) {
    grantRole("Rayon", {"consulterLesProduits"});
    signIn(staff("Rayon"));
    int cancels = 0;
    // The role has no right to the clients tab, so the refusal cancels at once, before a shop is
    // looked for.
    shell->openTab(3, [&] { ++cancels; });
    EXPECT_EQ(cancels, 1);
    signIn(owner());
    threeShops();
    shell->openTab(3, [&] { ++cancels; });
    ASSERT_TRUE(sheet.open);
    sheet.quit();
    // One cancel came from the refusal and one from the quit. The sheet fires both its quit and
    // its dismissal callback, so a count of 3 would mean that the bar was told twice.
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(ShellNavigationTest, Tabs_ATapOutside_StillTellsTheBar) {
    signIn(owner());
    threeShops();
    int cancels = 0;
    shell->openTab(3, [&] { ++cancels; });
    ASSERT_TRUE(sheet.open);
    // Only the dismissal callback fires here. The bar has already moved to the tapped tab and
    // needs the cancel to move back.
    sheet.tapOutside();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(ShellNavigationTest, Picker_QuitCancels_ATapOutsideDoesNot) {
    signIn(owner());
    threeShops();
    int cancels = 0, dismissals = 0, picks = 0;
    // The picker is called directly, without the shell, so that quits and dismissals can be
    // counted apart.
    const auto show = [&] {
        ShopSelection::showBoutiqueSelectWidget(session.get(), 
            sheet, nullptr, [&](const ShopSelection::Pick&) { ++picks; }, true, [&] { ++cancels; },
            [&] { ++dismissals; });
    };
    show();
    ASSERT_TRUE(sheet.open);
    EXPECT_EQ(sheet.shown.size(), 3u);
    sheet.quit();
    EXPECT_EQ(cancels, 1);
    // A quit counts as a dismissal too, so both counters stand at 1. The tap outside then raises
    // only the dismissals, to 2.
    EXPECT_EQ(dismissals, 1);
    show();
    sheet.tapOutside();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dismissals, 2);
    EXPECT_EQ(picks, 0);
}

TEST_F(ShellNavigationTest, SellingGoesThroughTheEntryGiven) {
    signIn(owner());
    setShops({shop("b-1", "Madina")});
    QStringList calls;
    // Takes over the selling step from the cash double. The lambda refers to the local list, so it
    // must not be called once the test has ended.
    cash->onNavigate = [&](Navigator&, Boutique b, SellingEntry::Options o) -> QCoro::Task<void> {
        // Turns the options into text: a drawer tap gives "b-1:push" and the bottom tab gives
        // "b-1:replace:bottom".
        calls << b.id + (o.replaceAll ? ":replace" : ":push") + (o.fromBottom ? ":bottom" : "");
        co_return;
    };
    shell->activate(find(2));
    shell->openTab(1, {});
    EXPECT_EQ(calls, (QStringList{"b-1:push", "b-1:replace:bottom"}));
    // The navigator stays untouched, because opening the screen is left wholly to the entry given.
    EXPECT_TRUE(nav.steps.empty());
}

TEST(BottomBarSelectionTest, MovesAtOnceAndBack) {
    // With no index to start from, the first tab is selected.
    BottomBarSelection s(std::nullopt);
    EXPECT_EQ(s.selected(), 0);
    s.tap(3);
    EXPECT_EQ(s.selected(), 3);
    EXPECT_EQ(s.previous(), 0);
    // A tap moves the selection before the screen is known to open, and keeps the old index.
    // Reverting uses it to go from 3 back to 0.
    s.revert();
    EXPECT_EQ(s.selected(), 0);
    BottomBarSelection t(5);
    EXPECT_EQ(t.selected(), 5);
    t.follow(2);
    EXPECT_EQ(t.selected(), 2);
    // Following a screen that has no tab leaves the selection where it was, at 2, instead of
    // resetting it to 0.
    t.follow(std::nullopt);
    EXPECT_EQ(t.selected(), 2);
}

}  // namespace
