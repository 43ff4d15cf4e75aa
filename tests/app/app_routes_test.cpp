// The application's routes as its wiring registers them: each once, every drawer route opening a
// page, and the wiring run again (a new window's, each test's) starting afresh.
#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "docdb/types.h"
#include "meta/ui/meta_api_setup_view.h"
#include "order_management/retour_defectueux_sheet.h"
#include "platform/deployment_settings.h"
#include "platform/file_storage.h"
#include "platform/reachability.h"
#include "session/entreprise_keys.h"
#include "session/session_user.h"
#include "session/utilisateur.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "social/ui/coupon_page.h"
#include "stock_control/ui/retour_defectueux_page.h"
#include "stock_control/ui/retour_defectueux_sheet_page.h"
#include "suppliers/internet_probe.h"
#include "support/nowhere_nav.h"
#include "support/test_util.h"
#include "support/wait_until.h"
#include "support/session_world.h"
#include "support/todays_menus.h"
#include "trucks/ui/camions_dashboard_page.h"
#include "ui/route_table.h"

#include <gtest/gtest.h>

TEST(AppRoutes, EveryDrawerRouteOpensOnceAndTheWiringRunsAgain) {
    TestWorld world;
    useSession(world);
    declareApplicationIndexes(*world.local);
    platform::EmbeddedFileStorage storage(world.folder() + QStringLiteral("/files"), QString());
    AppTestParts parts{deviceOf(world, &storage)};
    std::unique_ptr<AppWiring> wiring;
    EXPECT_NO_THROW(wiring = registerAppRoutes(appContextForTests(parts, *world.reach)));
    // The second replaces the first's routes, then the first's objects go.
    EXPECT_NO_THROW(wiring = registerAppRoutes(appContextForTests(parts, *world.reach))) << "a second wiring meets none of the first's routes";
    for (const QString& route : ModuleRoutes::all()) EXPECT_TRUE(RouteTable::has(route)) << route.toStdString();
    EXPECT_TRUE(RouteTable::has(ShellRoutes::dashboard));
    // An area registering a drawer route the wiring opened already is refused.
    for (const QString& route : {ModuleRoutes::clients, ModuleRoutes::rhDashboard}) {
        try {
            RouteTable::add(route, [](const docdb::Map&, Navigator&) -> QWidget* { return nullptr; });
            ADD_FAILURE() << route.toStdString() << " registered twice";
        } catch (const docdb::Error& e) {
            EXPECT_EQ(e.code(), QString(docdb::Code::AlreadyExists));
        }
    }
}

// The purchasing forms' connection check is the deployment's back end: the embedded store's is
// always there, a shared server's while the network is up and its client has not found it away;
// the probe page a fresh install leaves empty plays no part.
TEST(AppRoutes, ThePurchasingFormsAskTheDeploymentsOwnBackEnd) {
    TestWorld world;
    useSession(world);
    AppTestParts parts{deviceOf(world)};
    platform::FakeReachability network;
    world.settings().set(platform::Setting::internetProbeUrl, QString());
    struct Case {
        const char* what;
        QString server;
        bool networkUp, serverAway, expected;
    };
    const QString server = QStringLiteral("https://caisse.example.test/api");
    for (const Case& c : {Case{"embedded store, no network", QString(), false, false, true},
                          Case{"shared server reachable", server, true, false, true},
                          Case{"shared server away", server, true, true, false},
                          Case{"shared server, no network", server, false, false, false}}) {
        world.settings().set(platform::Setting::apiBaseUrl, c.server);
        network.setReachable(c.networkUp);
        if (c.serverAway) world.guard().reportServerAway();
        else world.guard().reportServerAnswered();
        const std::unique_ptr<InternetProbe> probe = backendProbeOf(appContextForTests(parts, network));
        EXPECT_EQ(await(probe->isInternet()), c.expected) << c.what;
    }
    world.settings().set(platform::Setting::apiBaseUrl, QString());
}

// The drawer and the bottom bar are built from the entries of the faces the wiring lists: the
// same entries, in the same order, with the same rights and texts as the shell has always shown.
TEST(AppRoutes, TheListedFacesGiveTodaysDrawerAndTabs) {
    TestWorld world;
    useSession(world);
    declareApplicationIndexes(*world.local);
    ShellMenus::install({}, {});
    const WiredAppForTests app(world);
    const std::vector<DrawerItem> drawer = ShellMenus::drawer(), expected = todaysDrawerRows();
    ASSERT_EQ(drawer.size(), expected.size());
    for (size_t i = 0; i < drawer.size(); ++i) EXPECT_TRUE(drawer[i] == expected[i]) << "drawer entry " << expected[i].number;
    EXPECT_TRUE(ShellMenus::tabs() == todaysTabRows());
    // Every entry's route opens a page once the faces' routes are in.
    for (const DrawerItem& row : drawer)
        if (!row.route.isEmpty()) EXPECT_TRUE(RouteTable::has(row.route)) << row.route.toStdString();
}

// The order screen's "retour_def_button" opens the returns' own sheet, no longer a placeholder,
// and its report action the returns page.
TEST(AppRoutes, TheOrderScreensReturnsOpenTheRealSheetAndPage) {
    TestWorld world;
    useSession(world);
    declareApplicationIndexes(*world.local);
    AppTestParts parts{deviceOf(world)};
    const auto wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
    struct Building : Navigator {
        std::unique_ptr<QWidget> page;
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
        QCoro::Task<void> present(ScreenOpening opening) override {
            if (opening.build) page.reset(opening.build(*this));
            co_return;
        }
    } nav;
    Boutique shop;
    shop.id = "B1";
    shop.nom = "Boutique Kaloum";
    const Commande order = Commande::fromJson("c1", docdb::Map{{"numero_commande", "1234"}, {"boutique", shop.toJson()}}, world.clock);
    // What CommandePageState::recordRetourDefectueux asks of its navigator.
    QCoro::Task<std::optional<RetourDefectueux>> asking = nav.open<RetourDefectueuxSheet>(RetourDefectueuxSheet::Args{order, shop});
    ASSERT_TRUE(waitUntil([&] { return asking.isReady(); }, "the sheet's opening"));
    EXPECT_TRUE(qobject_cast<RetourDefectueuxSheetPage*>(nav.page.get())) << "the returns' sheet, not the placeholder";
    std::unique_ptr<QWidget> page(RouteTable::build(ModuleRoutes::retourDefectueux, ModuleArgs::forShop(shop), nav));
    EXPECT_TRUE(qobject_cast<RetourDefectueuxPage*>(page.get()));
}

// The drawer's truck entry opens the fleet's dashboard, no longer a placeholder, for a shop whose
// enterprise has the module on.
TEST(AppRoutes, TheTruckEntryOpensTheFleetDashboard) {
    TestWorld world;
    useSession(world);
    declareApplicationIndexes(*world.local);
    Utilisateur owner;
    owner.id = "u1";
    owner.nom = "Awa";
    owner.role = "Administrateur";
    owner.entreprise = docdb::Map{{"id", "E1"}};
    owner.boutique = docdb::Map{{"id", "B1"}};
    LocalSession::setSessionUser(world.kv(), owner);
    AppTestParts parts{deviceOf(world)};
    const auto wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
    Boutique shop;
    shop.id = "B1";
    shop.nom = "Boutique Kaloum";
    shop.entreprise = docdb::Map{{"id", "E1"}, {EntrepriseKeys::moduleCamions, true}};
    NowhereNav nav;
    std::unique_ptr<QWidget> page(RouteTable::build(ModuleRoutes::camionsDashboard, ModuleArgs::forShop(shop), nav));
    EXPECT_TRUE(qobject_cast<CamionsDashboardPage*>(page.get())) << "the fleet's dashboard, not the placeholder";
}

// The drawer's coupon entry opens the shop's coupon screen, no longer a placeholder.
TEST(AppRoutes, TheCouponEntryOpensTheCouponScreen) {
    TestWorld world;
    useSession(world);
    declareApplicationIndexes(*world.local);
    Utilisateur owner;
    owner.id = "u1";
    owner.nom = "Awa";
    owner.role = "Administrateur";
    owner.entreprise = docdb::Map{{"id", "E1"}};
    owner.boutique = docdb::Map{{"id", "B1"}};
    LocalSession::setSessionUser(world.kv(), owner);
    AppTestParts parts{deviceOf(world)};
    const auto wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
    Boutique shop;
    shop.id = "B1";
    shop.nom = "Boutique Kaloum";
    shop.entreprise = docdb::Map{{"id", "E1"}};
    NowhereNav nav;
    std::unique_ptr<QWidget> page(RouteTable::build(ModuleRoutes::coupons, ModuleArgs::forShop(shop, true), nav));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->findChild<CouponPage*>(), nullptr) << "the coupon screen, not the placeholder";
}

// The WhatsApp settings' Meta banner pushes "meta_api_setup": the set-up sheet's page, no longer
// a placeholder.
TEST(AppRoutes, TheMetaSetUpRouteOpensTheSetUpSheetsPage) {
    TestWorld world;
    useSession(world);
    declareApplicationIndexes(*world.local);
    AppTestParts parts{deviceOf(world)};
    const auto wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
    Boutique shop;
    shop.id = "B1";
    shop.nom = "Boutique Kaloum";
    shop.entreprise = docdb::Map{{"id", "E1"}};
    NowhereNav nav;
    std::unique_ptr<QWidget> page(RouteTable::build(ModuleRoutes::metaApiSetup, ModuleArgs::forShop(shop), nav));
    ASSERT_NE(page, nullptr);
    auto* view = page->findChild<MetaApiSetupView*>("metaApiSetupView");
    ASSERT_NE(view, nullptr) << "the set-up sheet's content";
    EXPECT_TRUE(waitUntil([&] { return view->state().status().has_value(); }, "the shop's Meta status"));
    EXPECT_FALSE(view->state().facebookConnected());
}
