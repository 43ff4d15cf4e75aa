// The drawer's HR entry: the hub of a shop, its employees page, refused without the right.
#include "hr_ui_fixture.h"
#include "hr/ui/employes_page.h"
#include "hr/ui/hr_routes.h"
#include "hr/ui/rh_hub_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

#include <QMouseEvent>

namespace {
class HrRoutesTest : public HrUiFixture {
protected:
    void SetUp() override {
        HrUiFixture::SetUp();
        RouteTable::clear();
        registerHrRoutes(uiSources());
    }
    void TearDown() override {
        RouteTable::clear();
        HrUiFixture::TearDown();
    }
};
}  // namespace

TEST_F(HrRoutesTest, TheDrawersEntryOpensTheShopsHubWhichOpensTheEmployeesPage) {
    std::unique_ptr<QWidget> hub(RouteTable::build(ModuleRoutes::rhDashboard, ModuleArgs::forShop(shop()), nav));
    ASSERT_TRUE(qobject_cast<RhHubPage*>(hub.get()));
    showAt(*hub, renders::desktop);
    shoot(*hub, "hub_fr_FR_1280", {{tr("hr_module"), tr("employees")}, {"rhHubEmployes"}, {}});
    EXPECT_FALSE(hub->findChild<QWidget*>("rhMissingEntrepriseBanner"));

    const auto* opened = RoutePages<EmployesPageArgs>::factory() ? &RoutePages<EmployesPageArgs>::factory() : nullptr;
    ASSERT_TRUE(opened);
    std::unique_ptr<QWidget> page((*opened)(EmployesPageArgs{shop()}, nav));
    EXPECT_TRUE(qobject_cast<EmployesPage*>(page.get()));

    Boutique alone = shop();
    alone.entreprise = docdb::Map{};
    std::unique_ptr<QWidget> bare(RouteTable::build(ModuleRoutes::rhDashboard, ModuleArgs::forShop(alone), nav));
    ASSERT_TRUE(bare);
    showAt(*bare, renders::phone);
    shoot(*bare, "hub_no_company_fr_FR_390", {{tr("rh_no_entreprise_warning")}, {"rhMissingEntrepriseBanner"}, {}});

    grantOnly({UserAction::ajouterModifierEmployes});
    EXPECT_EQ(RouteTable::build(ModuleRoutes::rhDashboard, ModuleArgs::forShop(shop()), nav), nullptr);
}
