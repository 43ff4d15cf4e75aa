// The kitchen as the application wires it: the drawer's route opens the kitchen screen, and the
// printers page of a restaurant carries the kitchen display's card, which the printing area
// itself knows nothing of.
#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "app/dorvik_pos.h"
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "restaurant/ui/kitchen_display_page.h"
#include "roles/default_role_permissions.h"
#include "roles/role_permission_service.h"
#include "session/session_user.h"
#include "shell/shell_routes.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QApplication>

#include <gtest/gtest.h>

using docdb::Map;

namespace {

// Keeps one window for a whole test while the signed-in user may change under it. No user is
// stored in the set-up, so each test calls signIn before it opens a route.
class KitchenRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
        pos = std::make_unique<DorvikPos>(world.kv(), world.guard(), world.sessionServices(), parts.toasts, nullptr);
        pos->resize(1280, 800);
        pos->show();
    }
    void TearDown() override { pos.reset(); }
    // Replaces the stored user, and may be called again on the same window. The activity goes into
    // the user's copy of the shop, which is what tells a restaurant from a retail shop here. An
    // empty role leaves the field unset, which is different from storing an empty one.
    void signIn(const QString& activity, const QString& code = QString(), const QString& role = QString()) {
        Utilisateur u;
        u.id = QStringLiteral("u1");
        u.nom = QStringLiteral("Awa");
        u.code = code;
        if (!role.isEmpty()) u.role = role;
        u.entreprise = Map{{"id", "E1"}};
        u.boutique = Map{{"id", "B1"}, {"nom", "Chez Vuz"}, {"type_activite", activity}, {"entreprise", Map{{"id", "E1"}, {"nom", "Vuz"}}}};
        LocalSession::setSessionUser(world.kv(), u);
    }
    // Going back to the dashboard first gives each call a fresh stack, so a page built for an
    // earlier user is not reused. The caller has to check what it gets, because a refused route
    // does not lead to the page asked for.
    QWidget* open(const QString& route) {
        pos->replaceAll(ShellRoutes::dashboard);
        settle();
        pos->push(route);
        settle();
        return pos->currentPage();
    }
    // The default argument is evaluated where settle is called, so the place passed on is the
    // caller's line and not this one.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }

    TestWorld world;
    AppTestParts parts{deviceOf(world)};
    std::unique_ptr<AppWiring> wiring;  // what the routes use, over the parts
    std::unique_ptr<DorvikPos> pos;
};

}  // namespace

TEST_F(KitchenRoutes, ThePrintersPageOfARestaurantCarriesTheKitchenCardAndARetailShopsDoesNot) {
    signIn("Restauration");
    QWidget* page = open(ModuleRoutes::parametres);
    // The printers page must be there first; without this check the missing card in the second
    // half could simply mean that the page never opened.
    ASSERT_TRUE(page && page->findChild<QWidget*>("printersPage"));
    EXPECT_TRUE(page->findChild<QWidget*>("kitchenDisplaySettings"));
    // Same user, same enterprise and same window: only the shop's activity changes, so it alone
    // accounts for the missing card.
    signIn("Commerce générale");
    page = open(ModuleRoutes::parametres);
    ASSERT_TRUE(page && page->findChild<QWidget*>("printersPage"));
    EXPECT_FALSE(page->findChild<QWidget*>("kitchenDisplaySettings"));
}

TEST_F(KitchenRoutes, TheDrawersKitchenRouteOpensTheKitchenScreenForThoseWhoMay) {
    signIn("Restauration");
    QWidget* page = open(ModuleRoutes::kitchenDisplay);
    ASSERT_TRUE(page);
    // The screen may be the page itself or sit inside a frame; findChild does not look at the
    // object it is called on, hence the second test.
    EXPECT_TRUE(page->findChild<KitchenDisplayPage*>() || qobject_cast<KitchenDisplayPage*>(page));
}

TEST_F(KitchenRoutes, ARoutePushedWithoutTheKitchenRightOpensNothing) {
    // The role service is fetched now and disposed of when the world ends, because this is the
    // test that signs in with a role to look up.
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    signIn("Restauration", "1234", RoleNames::commerciale);
    QWidget* page = open(ModuleRoutes::kitchenDisplay);
    // Holds for a null page as well as for any page that neither is nor contains the kitchen
    // screen.
    EXPECT_FALSE(page && (qobject_cast<KitchenDisplayPage*>(page) || page->findChild<KitchenDisplayPage*>()));
}
