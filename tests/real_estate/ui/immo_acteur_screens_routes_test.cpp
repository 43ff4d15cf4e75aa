// The actor screens and the invoice settings as the routes register them: each refused to a
// user without its right, however it is reached, and the invoice settings absent without the
// shop settings' writer.
#include "../../shop_admin/fake_currency_archiver.h"
#include "immo_acteur_screens_fixture.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_acteurs_page.h"
#include "real_estate/ui/immo_routes.h"
#include "session/callable_functions.h"
#include "shop_admin/shop_settings_service.h"

#include <memory>

namespace {

// Answers each call with an empty map, which is enough to construct the settings service.
class IasrCallable : public CallableFunctions {
public:
    QCoro::Task<docdb::Map> call(QString, docdb::Map) override { co_return docdb::Map{}; }
};

class ImmoActeurScreensRoutesTest : public ImmoActeurScreensFixture {
protected:
    // The registered factories are static and outlast a test, while the sources given to them are
    // built from this fixture's members. They are emptied first, so that no later test can reach
    // them.
    void TearDown() override {
        ScreenPages<ImmoFactureSettingsScreen>::add({});
        ScreenPages<ImmoActeurFormScreen>::add({});
        RoutePages<ImmoActeursPageArgs>::add({});
        ImmoActeurScreensFixture::TearDown();
    }
    // Gives null when the signed-in user is refused the page.
    std::unique_ptr<QWidget> actorsPage() {
        return std::unique_ptr<QWidget>(RoutePages<ImmoActeursPageArgs>::factory()(ImmoActeursPageArgs{shop()}, nav));
    }
    // Null stands for two cases, a screen that is not registered and one that is refused, so the
    // test checks the factory by itself for the first.
    std::unique_ptr<QWidget> invoiceSettings() {
        auto& f = ScreenPages<ImmoFactureSettingsScreen>::factory();
        if (!f) return nullptr;
        return std::unique_ptr<QWidget>(f(ImmoFactureSettingsScreen::Args{shop()}, nav, [](Boutique) {}));
    }

    IasrCallable callable;
    FakeCurrencyArchiver archive;
    // Declared after callable and archive because it is constructed from them; members are built
    // in this order and destroyed in reverse.
    ShopSettingsService service{world.sessionServices(), session, callable, archive};
};

}  // namespace

TEST_F(ImmoActeurScreensRoutesTest, EachScreenIsRefusedWithoutItsRightAndTheSettingsNeedTheirWriter) {
    registerImmoActeurScreens(uiSources());
    EXPECT_TRUE(actorsPage());
    EXPECT_TRUE(ScreenPages<ImmoActeurFormScreen>::factory());
    EXPECT_FALSE(ScreenPages<ImmoFactureSettingsScreen>::factory()) << "no writer, no sheet";

    // Registers a second time, now with the writer, and the settings screen appears. The rights
    // cases below run on this registration.
    registerImmoActeurScreens(uiSources(&service));
    EXPECT_TRUE(invoiceSettings());
    struct Case {
        QStringList rights;
        bool actors, settings;
    };
    // Neither right opens the other's screen, and rights over the shop or the properties open
    // neither of the two.
    const std::vector<Case> cases{
        {{"consulterActeurs"}, true, false},
        {{"genererDocumentsImmobiliers"}, false, true},
        {{"ajouterModifierPointDeVente"}, false, false},
        {{"consulterBiensImmobiliers"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights.join(",").toStdString());
        // The user changes after registration, so the right has to be checked each time a page is
        // built and not once when the factory is added.
        signInWith(c.rights);
        EXPECT_EQ(bool(actorsPage()), c.actors);
        EXPECT_EQ(bool(invoiceSettings()), c.settings);
    }
}
