// The drawer's HR entry: the shop's HR dashboard, its employees page, refused without the right.
#include "hr_ui_fixture.h"
#include "hr/ui/employes_page.h"
#include "hr/ui/hr_routes.h"
#include "hr/ui/rh_dashboard_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

namespace {
class HrRoutesTest : public HrUiFixture {
protected:
    // The route table is shared by the process, so leftovers are dropped before this fixture's
    // sources are registered.
    void SetUp() override {
        HrUiFixture::SetUp();
        RouteTable::clear();
        registerHrRoutes(uiSources());
    }
    // Emptied before the base tears down, while the sources behind the factories still exist.
    void TearDown() override {
        RouteTable::clear();
        HrUiFixture::TearDown();
    }
};
}  // namespace

TEST_F(HrRoutesTest, TheDrawersEntryOpensTheShopsDashboardAndTheEmployeesPageIsReachedByItsArgs) {
    std::unique_ptr<QWidget> dashboard(RouteTable::build(ModuleRoutes::rhDashboard, ModuleArgs::forShop(shop()), nav));
    ASSERT_TRUE(qobject_cast<RhDashboardPage*>(dashboard.get()));
    EXPECT_FALSE(dashboard->findChild<QWidget*>("rhMissingEntrepriseBanner"));

    // Tested before it is called, since calling an empty factory would end the run instead of
    // failing the test.
    const auto* opened = RoutePages<EmployesPageArgs>::factory() ? &RoutePages<EmployesPageArgs>::factory() : nullptr;
    ASSERT_TRUE(opened);
    std::unique_ptr<QWidget> page((*opened)(EmployesPageArgs{shop()}, nav));
    EXPECT_TRUE(qobject_cast<EmployesPage*>(page.get()));

    // Being allowed to add and edit employees is not enough for the dashboard.
    grantOnly({UserAction::ajouterModifierEmployes});
    EXPECT_EQ(RouteTable::build(ModuleRoutes::rhDashboard, ModuleArgs::forShop(shop()), nav), nullptr);
}
