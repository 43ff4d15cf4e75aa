// The fleet's routes: the drawer's dashboard only for an enterprise whose truck module is on and a
// user who may consult the fleet, and the pages and forms the screens open by type.
#include "trucks/ui/trucks_routes.h"

#include "session/entreprise_keys.h"
#include "shell/shell_routes.h"
#include "trucks/camions_list_args.h"
#include "trucks/ui/camion_detail_page.h"
#include "trucks/ui/camion_form_page.h"
#include "trucks/ui/camion_operation_form_page.h"
#include "trucks/ui/camions_dashboard_page.h"
#include "trucks/ui/camions_list_page.h"
#include "trucks_ui_fixture.h"
#include "ui/route_table.h"

namespace {

// The route table is shared by the whole process, so it is emptied both before and after each
// test: a route left by another test could otherwise make a page open here, or one from here leak
// out.
class TrucksRoutesTest : public TrucksUiFixture {
protected:
    void SetUp() override {
        TrucksUiFixture::SetUp();
        // Registration comes after the clearing, so the only routes in the table are those of the
        // fleet.
        RouteTable::clear();
        registerTrucksRoutes(sources(), toasts);
    }
    void TearDown() override {
        // The routes go before the base fixture closes any open overlay and puts the language
        // back.
        RouteTable::clear();
        TrucksUiFixture::TearDown();
    }
    // Writes the module's switch into the shop's enterprise map, under the key the route reads, so
    // the two dashboards differ in this one value.
    static Boutique shopWithModule(bool on) {
        Boutique b = shop();
        b.entreprise.insert(EntrepriseKeys::moduleCamions, on);
        return b;
    }
    // Goes through the named route as the drawer would. A refused route gives a null pointer,
    // which is what the EXPECT_FALSE checks below rely on.
    std::unique_ptr<QWidget> dashboard(const Boutique& b) {
        return std::unique_ptr<QWidget>(RouteTable::build(ModuleRoutes::camionsDashboard, ModuleArgs::forShop(b), nav));
    }
};

}  // namespace

TEST_F(TrucksRoutesTest, TheDashboardOpensOnlyWithTheModuleOnAndTheRightToConsult) {
    EXPECT_TRUE(dynamic_cast<CamionsDashboardPage*>(dashboard(shopWithModule(true)).get()));
    EXPECT_FALSE(dashboard(shopWithModule(false))) << "the module is off";
    // Managing truck receipts does not imply consulting the fleet: with the module on, this right
    // alone still opens nothing.
    signInWith({"gererCamionRecettes"});
    EXPECT_FALSE(dashboard(shopWithModule(true))) << "no right to consult";
    signInWith({"consulterCamions"});
    EXPECT_TRUE(dashboard(shopWithModule(true)));
}

TEST_F(TrucksRoutesTest, TheListTheDetailAndTheFormsAreOpenedByType) {
    const Camion truck = addTruck("AB-123");
    // Stops the test here if nothing was registered for this argument type, before the factory is
    // called.
    ASSERT_TRUE(RoutePages<CamionsListArgs>::factory());
    std::unique_ptr<QWidget> list(RoutePages<CamionsListArgs>::factory()(CamionsListArgs{shop()}, nav));
    EXPECT_TRUE(dynamic_cast<CamionsListPage*>(list.get()));
    std::unique_ptr<QWidget> detail(RoutePages<CamionDetailArgs>::factory()(CamionDetailArgs{shop(), truck}, nav));
    EXPECT_TRUE(dynamic_cast<CamionDetailPage*>(detail.get()));
    // Declared before the form because the callback writes to it by reference, so it outlives the
    // page.
    std::optional<QString> saved;
    std::unique_ptr<QWidget> form(
        ScreenPages<CamionFormScreen>::factory()(CamionFormScreen::Args{shop(), truck}, nav, [&](QString id) { saved = id; }));
    auto* truckForm = dynamic_cast<CamionFormPage*>(form.get());
    ASSERT_TRUE(truckForm);
    // No field is touched: the truck given in the arguments already satisfies the steps, and the
    // second goNext saves. The result is read straight after, with no event loop run in between.
    truckForm->state().goNext();
    truckForm->state().goNext();
    EXPECT_EQ(saved, truck.id) << "the form answers the truck it saved";
    EXPECT_EQ(nav.backs, 1) << "and leaves the stack";
    std::unique_ptr<QWidget> operation(ScreenPages<CamionOperationFormScreen>::factory()(
        CamionOperationFormScreen::Args{shop(), truck, CamionOperationType::recette}, nav, [](CamionOperation) {}));
    EXPECT_TRUE(dynamic_cast<CamionOperationFormPage*>(operation.get()));
}
