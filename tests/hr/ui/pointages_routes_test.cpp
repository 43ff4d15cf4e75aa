// How the time entries screens are reached: the page's route and the two typed
// sheets, each refused without its right.
#include "hr_ui_fixture.h"
#include "hr/manual_pointage_screen.h"
#include "hr/self_clock_screen.h"
#include "hr/ui/hr_routes.h"
#include "hr/ui/pointages_page.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

namespace {
// Every screen here comes from its registered factory, never from a constructor, because the
// factory is where the right is checked. A refusal is a null pointer.
class PointagesRoutesTest : public HrUiFixture {
protected:
    void SetUp() override {
        HrUiFixture::SetUp();
        RouteTable::clear();
        // Registering after the clear makes the factories use this test's sources.
        registerHrRoutes(uiSources());
    }
    void TearDown() override {
        // The routes go before the base fixture is torn down, since they were registered with its
        // sources.
        RouteTable::clear();
        HrUiFixture::TearDown();
    }
    std::unique_ptr<QWidget> pointagesPage() { return std::unique_ptr<QWidget>(RoutePages<PointagesPageArgs>::factory()(PointagesPageArgs{shop()}, nav)); }
    std::unique_ptr<QWidget> manualForm() {
        return std::unique_ptr<QWidget>(ScreenPages<ManualPointageScreen>::factory()({shop()}, nav, [](QString) {}));
    }
    std::unique_ptr<QWidget> selfClock() {
        // An id, a name and a status are enough for the sheet to be built.
        const Employer e = Employer::fromJson("e1", docdb::Map{{"nom", "Awa Camara"}, {"status", "actif"}});
        return std::unique_ptr<QWidget>(ScreenPages<SelfClockScreen>::factory()({e}, nav, [](bool) {}));
    }
};
}  // namespace

TEST_F(PointagesRoutesTest, ThePageAndEachScreenNeedTheirRight) {
    ASSERT_TRUE(RoutePages<PointagesPageArgs>::factory());
    // The temporary page lives to the end of the statement, long enough for the cast to be tested.
    EXPECT_TRUE(qobject_cast<PointagesPage*>(pointagesPage().get()));
    EXPECT_TRUE(manualForm());
    EXPECT_TRUE(selfClock());

    // The right to see employees opens none of the three.
    grantOnly({UserAction::consulterLesEmployes});
    EXPECT_FALSE(pointagesPage());
    EXPECT_FALSE(manualForm());
    EXPECT_FALSE(selfClock());
}
