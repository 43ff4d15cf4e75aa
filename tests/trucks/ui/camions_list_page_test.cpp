// The truck list on screen: its cards, search and chips at desktop and phone widths in both
// languages, the chips following the state, and the floating button only with its right.
#include "trucks/ui/camions_list_page.h"

#include "foundation/query_list_model.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "trucks/camions_list_state.h"
#include "trucks/ui/camion_choice_chip.h"
#include "trucks_ui_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using docdb::Map;

namespace {

// The tests compare what the list model holds with what the chips show, since the two differ on
// purpose while a search is running.
class CamionsListPageTest : public TrucksUiFixture {
protected:
    // Two trucks that differ in what the tests look at: AB-123 is an active Renault with a driver,
    // CD-456 a broken-down Volvo whose driver is set to a null value. The null replaces the driver
    // that truckForm fills in.
    void seed() {
        Map panne = truckForm("CD-456", "Volvo");
        panne.insert("statut", "en_panne");
        panne.insert("chauffeur_nom", docdb::Value());
        service().createCamion(shop(), truckForm("AB-123"));
        service().createCamion(shop(), panne);
        settleWrites();
    }
    std::unique_ptr<CamionsListPage> page(QSize size) {
        auto p = std::make_unique<CamionsListPage>(sources(), shop(), nav);
        shown(p.get(), size);
        waitList(*p);
        return p;
    }
    // Needed after each change of chip or search, because the new rows do not arrive at once. Both
    // conditions must hold: the list is out of its loading status and has no answer still on its
    // way. Reading rowCount() sooner could give the rows of the previous query.
    void waitList(CamionsListPage& p) {
        waitOrFail([&] { return p.state().list()->status() != QueryListModel::Status::loading && !p.state().list()->answering(); },
                   "the trucks");
        settlePosted();
    }
    // The name must belong to an existing chip, as the result of findChild is used without a
    // check.
    static bool chosen(CamionsListPage& p, const char* name) {
        return p.findChild<CamionChoiceChip*>(QString::fromLatin1(name))->isSelected();
    }
};

}  // namespace

TEST_F(CamionsListPageTest, RendersTheCardsSearchAndChipsAtDesktopAndPhoneWidthsInBothLanguages) {
    seed();
    const QString dir = renders::renderDir("trucks");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        const bool fr = locale == AppTranslations::fallbackLocale;
        for (const auto& [size, tag] : {std::pair{renders::desktop, "desktop"}, std::pair{renders::phone, "phone"}}) {
            SCOPED_TRACE(std::string(tag) + " " + locale.toStdString());
            auto p = page(size);
            // The status chips sit in a row that scrolls sideways, so three of them may be cut off
            // on a phone. They are listed as accepted with the reason; a finding on another widget
            // still fails the test.
            EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {fr ? "Liste des camions" : "Truck list", "Renault Midlum · AB-123",
                                                              "Volvo Midlum · CD-456"},
                                                    .objectNames = {"camionsFilterPanel", "camionsSearch", "camionStatut_all", "camionsListFab"},
                                                    .accepted = {{"camionStatut_hors_service", "the chips' row scrolls sideways on a phone"},
                                                                 {"camionStatut_vendu", "the chips' row scrolls sideways on a phone"},
                                                                 {"camionStatut_maintenance", "the chips' row scrolls sideways on a phone"}}}),
                      "");
            // The card's lines under its title: the driver when there is one, the status as a pill.
            const QModelIndex first = p->state().list()->index(0);
            // Row 0 is expected to be AB-123 and row 1 CD-456, so the checks on driver and colour
            // depend on the list's order.
            EXPECT_EQ(first.data(QueryListModel::SubtitleRole).toString(), fr ? "Chauffeur: Mamadou Diallo" : "Driver: Mamadou Diallo");
            EXPECT_EQ(first.data(QueryListModel::BadgeRole).toString(), fr ? "Actif" : "Active");
            EXPECT_EQ(first.data(QueryListModel::BadgeColorRole).value<QColor>(), Theme::tokens().colors.truckActif);
            const QModelIndex second = p->state().list()->index(1);
            // A truck without a driver has an empty subtitle, not a "Chauffeur:" label with
            // nothing after it.
            EXPECT_TRUE(second.data(QueryListModel::SubtitleRole).toString().isEmpty()) << "no driver, only the status";
            EXPECT_EQ(second.data(QueryListModel::BadgeColorRole).value<QColor>(), Theme::tokens().colors.truckEnPanne);
            EXPECT_TRUE(p->grab().save(dir + "/camions_list_" + tag + "_" + locale.left(2) + ".png"));
        }
    }
}

TEST_F(CamionsListPageTest, AChosenChipStaysChosenWhileASearchIgnoresIt) {
    seed();
    auto p = page(renders::desktop);
    EXPECT_TRUE(chosen(*p, "camionStatut_all"));
    // With this chip the list shrinks to CD-456, the one truck with that status.
    QTest::mouseClick(p->findChild<CamionChoiceChip*>("camionStatut_en_panne"), Qt::LeftButton);
    waitList(*p);
    EXPECT_TRUE(chosen(*p, "camionStatut_en_panne"));
    EXPECT_FALSE(chosen(*p, "camionStatut_all"));
    EXPECT_EQ(p->state().list()->rowCount(), 1);
    // The search finds the Renault although it is not broken down. Applying both filters together
    // would leave no row.
    p->searchField()->setText("renault");
    waitList(*p);
    EXPECT_TRUE(chosen(*p, "camionStatut_en_panne")) << "the chip stays while the search ignores it";
    EXPECT_EQ(p->state().list()->rowCount(), 1);
    // The row count is 1 before and after the search, so the plate is what proves that the row has
    // changed from CD-456 to AB-123.
    EXPECT_EQ(p->state().camionAt(0)->immatriculation, "AB-123");
    // Both filters are reset before a single wait. Clearing the search alone would bring the
    // status filter back and leave one row instead of two.
    QTest::mouseClick(p->findChild<CamionChoiceChip*>("camionStatut_all"), Qt::LeftButton);
    p->searchField()->clear();
    waitList(*p);
    EXPECT_EQ(p->state().list()->rowCount(), 2);
}

TEST_F(CamionsListPageTest, WithoutTheEditRightThereIsNoFloatingButtonAndRowsStillOpen) {
    seed();
    // The trucks are written first, then the rights are narrowed to looking, before the page is
    // built.
    signInWith({"consulterCamions"});
    auto p = page(renders::phone);
    EXPECT_FALSE(p->findChild<QPushButton*>("camionsListFab")->isVisible());
    // Opening a row needs no edit right. The navigator records the detail screen by its name.
    p->openRow(0);
    settlePosted();
    EXPECT_EQ(nav.opened, QStringList{"camion_detail"});
}

TEST_F(CamionsListPageTest, AShopWithoutTrucksSaysSo) {
    // Nothing is seeded, so the list settles with no rows and has to show its empty text.
    auto p = page(renders::phone);
    EXPECT_EQ(renders::findingsIn(p.get(), {.texts = {"Aucun camion"}}), "");
}
