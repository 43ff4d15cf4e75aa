// The fleet dashboard on screen: its figures at desktop and phone widths in both languages, the
// colour of the result, and the add actions only with the right.
#include "trucks/ui/camions_dashboard_page.h"

#include "support/render_check.h"
#include "support/render_dir.h"
#include "trucks/camions_dashboard_state.h"
#include "trucks_ui_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Pages are built on the fixture's navigator, nav, whose opened list tells a test which screens
// the dashboard asked for.
class CamionsDashboardPageTest : public TrucksUiFixture {
protected:
    // The figures load after the page is shown, so this waits for the end of loading and then lets
    // the labels catch up. Data a test wants to see must be written before the call.
    std::unique_ptr<CamionsDashboardPage> page(QSize size) {
        auto p = std::make_unique<CamionsDashboardPage>(sources(), shop(), false, nav);
        shown(p.get(), size);
        waitOrFail([&] { return !p->state().loading(); }, "the fleet's figures");
        settlePosted();
        return p;
    }
    // Reads the figure printed on one card. A missing card gives an empty string, so the
    // comparison fails with a message instead of a crash; a card that is found must contain a
    // statValue label.
    static QString value(QWidget* page, const char* card) {
        auto* c = page->findChild<QWidget*>(QString::fromLatin1(card));
        return c ? c->findChild<QLabel*>("statValue")->text() : QString();
    }
};

}  // namespace

TEST_F(CamionsDashboardPageTest, RendersTheFiguresAtDesktopAndPhoneWidthsInBothLanguages) {
    const Camion truck = addTruck("AB-123");
    // One income and one expense make the result: 250000 - 90000 = 160000, which the statResultat
    // card is checked for below. Both are settled before a page is built.
    service().enregistrerOperation(shop(), truck, "transport", world.clock.now(), 250000, std::nullopt, CamionOperationType::recette);
    service().enregistrerOperation(shop(), truck, "carburant", world.clock.now(), 90000, std::nullopt, CamionOperationType::depense);
    settleWrites();
    const QString dir = renders::renderDir("trucks");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        const bool fr = locale == AppTranslations::fallbackLocale;
        for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            SCOPED_TRACE(std::string(tag) + " " + locale.toStdString());
            auto p = page(size);
            // The names cover the cards, the tiles and the floating button, so a part that has no
            // text in the list above is looked for as well.
            EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {fr ? "Flotte de camions" : "Truck fleet", "Boutique Kaloum",
                                                              fr ? "Liste des camions" : "Truck list",
                                                              fr ? "Ajouter un camion" : "Add a truck"},
                                                    .objectNames = {"camionsDashboardHeader", "statCamions", "statActifs", "statRecettes",
                                                                    "statDepenses", "statResultat", "camionsListTile", "camionAddTile",
                                                                    "camionsDashboardFab"}}),
                      "");
            EXPECT_EQ(value(p.get(), "statCamions"), "1");
            // The expected text goes through the state's own money(), so the check holds in both
            // languages without spelling out the separators.
            EXPECT_EQ(value(p.get(), "statResultat"), p->state().money(160000));
            EXPECT_TRUE(p->grab().save(dir + "/camions_dashboard_" + tag + "_" + locale.left(2) + ".png"));
        }
    }
}

TEST_F(CamionsDashboardPageTest, AnEmptyShopShowsZerosInGreenAndANegativeResultInRed) {
    auto empty = page(renders::desktop);
    EXPECT_EQ(value(empty.get(), "statCamions"), "0");
    EXPECT_EQ(value(empty.get(), "statActifs"), "0");
    for (const char* card : {"statRecettes", "statDepenses", "statResultat"}) EXPECT_EQ(value(empty.get(), card), "0 FG") << card;
    // The label's colour is read from its "tone" property, not from painted pixels, and compared
    // with what toneOf gives for a theme colour.
    const auto tone = [](QWidget* p) { return p->findChild<QWidget*>("statResultat")->findChild<QLabel*>("statValue")->property("tone"); };
    // A result of exactly 0 takes the brand colour, so red starts below zero.
    EXPECT_EQ(tone(empty.get()), toneOf(Theme::tokens().colors.brand));
    const Camion truck = addTruck("AB-123");
    // A single expense and no income give 0 - 5000 = -5000, a negative result.
    service().enregistrerOperation(shop(), truck, "carburant", world.clock.now(), 5000, std::nullopt, CamionOperationType::depense);
    settleWrites();
    // A second page is built once the expense is settled, so its colour comes from a fresh load
    // and not from a refresh of the first page.
    auto negative = page(renders::desktop);
    EXPECT_EQ(tone(negative.get()), toneOf(Theme::tokens().colors.errorRed));
}

TEST_F(CamionsDashboardPageTest, WithoutTheEditRightNeitherTheFloatingButtonNorTheAddTile) {
    // The rights are narrowed before the page is built. This user may look at trucks but not edit
    // them.
    signInWith({"consulterCamions"});
    auto p = page(renders::phone);
    EXPECT_FALSE(p->findChild<QWidget*>("camionsDashboardFab")->isVisible());
    EXPECT_FALSE(p->findChild<QWidget*>("camionAddTile")->isVisible());
    EXPECT_TRUE(p->findChild<QWidget*>("camionsListTile")->isVisible());
    // Called directly, as the buttons are hidden. The method must refuse by itself, so hiding the
    // buttons is not the sole guard.
    p->addCamion();
    settlePosted();
    EXPECT_TRUE(nav.opened.isEmpty()) << "nothing opens without the right";
    p->openList();
    settlePosted();
    // The list is the one thing opened, which shows that looking stays possible and that the
    // refused call above left nothing behind.
    EXPECT_EQ(nav.opened, QStringList{"camions_list"});
}
