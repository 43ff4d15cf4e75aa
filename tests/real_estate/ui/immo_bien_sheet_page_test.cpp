// A property's sheet on screen: its header, figures, grid, tenant and photos at desktop and phone
// widths; the controls each right shows; the tenant chosen from the drop-down; the actions that
// close it and open the lease or property form; a failed tenant read with its retry.
#include "immo_bien_ui_fixture.h"

#include "real_estate/immo_bien_sheet_state.h"
#include "real_estate/ui/immo_bien_sheet_page.h"
#include "support/faulty_client.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace {
using docdb::Map;

// Every case opens the sheet on the same let unit. The change counter starts at zero each time, as
// googletest builds a new fixture object per test.
class ImmoBienSheetPageTest : public ImmoBienUiFixture {
protected:
    // The tenant exists twice: as a document of its own, and as a copy inside the unit under
    // locataire_actuel. Removing the tenant from the unit therefore means removing that copy. The
    // floor is 0 on purpose, to show that a ground floor is not taken for a missing value.
    void SetUp() override {
        ImmoBienUiFixture::SetUp();
        set("acteurs_immobiliers/a1", Map{{"nom", "Bah"}, {"prenom", "Awa"}, {"type", "Locataire"}, {"telephone", "620112233"},
                                          {"boutique", Map{{"id", "B1"}}}, {"date_creation", world.clock.now()}});
        set("biens_immobiliers/u1",
            Map{{"nom", "Appt 2B"}, {"numero_unite", "2B"}, {"etage", 0}, {"type", "Appartement"}, {"statut", "Occupé"}, {"reference", "BIEN202500012"},
                {"loyer_base", 1500000}, {"charges_base", 100000}, {"nombre_pieces", 3}, {"numero_eau", "E-1204"},
                {"numero_electricite", "EDG-88123"}, {"description", "Trois pièces lumineuses au deuxième niveau, balcon sur rue."},
                {"images", docdb::Array{"https://photos.example/u1-salon.jpg", "https://photos.example/u1-cuisine.jpg"}},
                {"locataire_actuel", Map{{"id", "a1"}, {"prenom", "Awa"}, {"nom", "Bah"}, {"telephone", "620112233"}, {"email", "awa.bah@example.com"}}},
                {"immeuble", Map{{"id", "i1"}, {"nom", "Résidence Kaloum"}}}, {"boutique", Map{{"id", "B1"}}}});
    }
    // Reads the store at each call, so args() built after a write would carry the new state.
    BienImmobilier unit() { return BienImmobilier::fromJson("u1", get("biens_immobiliers/u1").data()); }
    static BienImmobilier immeuble() { return BienImmobilier::fromJson("i1", Map{{"nom", "Résidence Kaloum"}, {"type", "Immeuble"}}); }
    // The callback counts its runs in the fixture, letting a test wait for the sheet to report a
    // change.
    ImmoBienSheetScreen::Args args() { return {shop(), unit(), immeuble(), [this] { ++changes; }}; }
    // Suits only a user who may assign tenants. The tests with fewer rights do not call it, as
    // their sheet shows neither the picker nor its loading line.
    static void loadedIn(ImmoBienSheetPage& page) {
        waitOrFail([&] { return page.state().tenantsLoad() == ImmoBienSheetState::TenantsLoad::loaded; }, "the tenants");
        settlePosted();
    }
    int changes = 0;
};

// Each locale and size gives two pictures, one from the top of the sheet and one from its foot,
// because the whole sheet need not fit in a single view.
TEST_F(ImmoBienSheetPageTest, Renders) {
    const QList<renders::Accepted> own{{"Trois pièces lumineuses au deuxième niveau, balcon sur rue.", "the fixture's own description"},
                                       {"BIEN202500012", "the fixture's own reference"}};
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const QSize size : {renders::desktop, renders::phone}) {
        AppTranslations::setLocale(locale);
        const QString tag = QString::number(size.width()) + "_" + locale;
        ImmoBienSheetPage page(uiSources(), args(), nav);
        showAt(page, size);
        loadedIn(page);
        // The floor line is expected with n as "0", so dropping a zero floor as empty would fail
        // here.
        QStringList texts{"2B", "BIEN202500012", "Résidence Kaloum · " + trParams("immo_floor_n", {{"n", "0"}}), tr("immo_label_occupe"),
                          tr("immo_rent_month"), "1 500 000 FG", tr("immo_label_charges"), tr("immo_rooms"), tr("immo_features"), tr("immo_floor"),
                          tr("immo_water_meter_short"), tr("immo_power_meter_short"), tr("immo_description"), tr("immo_current_tenant"), "Awa Bah",
                          "awa.bah@example.com", tr("immo_photos")};
        shoot(page, "bien_sheet_" + tag, {texts, {"immoBienSheetClose", "immoBienTenantPicker", "immoBienInfoGrid", "immoBienPhotos"}, own});
        // One photo widget for each address in the unit's images array.
        EXPECT_EQ(page.findChildren<QWidget*>("immoBienPhoto").size(), 2);
        // The panel fills at least nine tenths of the window, less one pixel for rounding: in a
        // window 900 high, 809 is the least accepted.
        EXPECT_GE(page.panel()->height(), int(size.height() * 0.9) - 1);
        // The sheet scrolls down to its tenant, photos and actions.
        QScrollBar* bar = page.findChild<QScrollArea*>("immoBienSheetScroll")->verticalScrollBar();
        bar->setValue(bar->maximum());
        shoot(page, "bien_sheet_end_" + tag,
              {{tr("immo_current_tenant"), "Awa Bah", "620112233", tr("immo_assign_tenant"), tr("immo_photos"), tr("immo_create_lease"),
                tr("immo_edit_property")},
               {"immoBienCreerContrat", "immoBienModifier"},
               own});
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

// Pins the column switch at its exact edge: at 400 wide the third cell falls to the second row, at
// 401 it stays on the first.
TEST_F(ImmoBienSheetPageTest, TheGridHasThreeColumnsOnlyPast400) {
    ImmoBienSheetPage page(uiSources(), args(), nav);
    showAt(page, renders::desktop);
    // Taken out of the sheet, the grid is given exactly the width under test.
    std::unique_ptr<QWidget> grid(page.findChild<QWidget*>("immoBienInfoGrid"));
    ASSERT_TRUE(grid);
    // Without a parent the grid leaves the page's layout, becomes a hidden window of its own until
    // show(), and belongs to the unique_ptr alone.
    grid->setParent(nullptr);
    grid->show();
    // Direct children only, in the order they were added, so that index 2 is the third cell.
    const QList<QWidget*> cells = grid->findChildren<QWidget*>("immoBienInfo", Qt::FindDirectChildrenOnly);
    ASSERT_GE(cells.size(), 3);
    // Each pair holds a width and the row expected for the third cell, 0 being the first row.
    for (const auto& [width, rowOfThird] : {std::pair{400, 1}, std::pair{401, 0}}) {
        grid->resize(width, grid->heightForWidth(width));
        settlePosted();
        EXPECT_EQ(cells[2]->y() > cells[0]->y() ? 1 : 0, rowOfThird) << width;
        // Cells are flatter in two columns than in three. The tolerance takes up whole-pixel
        // heights: a cell 190 wide at 1.75 should be 108.57 high, and 109 gives 1.743.
        const double ratio = width > 400 ? 1.55 : 1.75;
        EXPECT_NEAR(double(cells[0]->width()) / cells[0]->height(), ratio, 0.03) << width;
        EXPECT_EQ(grid->height(), grid->heightForWidth(width));
    }
}

// The rights must be set before a sheet is built. The inner block destroys the first sheet before
// the second user signs in.
TEST_F(ImmoBienSheetPageTest, AContractManagerSeesOnlyTheLeaseActionAndAReaderNoAction) {
    signInWith({"gererContrats"});
    {
        ImmoBienSheetPage page(uiSources(), args(), nav);
        showAt(page, renders::phone);
        EXPECT_TRUE(page.findChild<QPushButton*>("immoBienCreerContrat"));
        EXPECT_FALSE(page.findChild<QPushButton*>("immoBienModifier"));
        EXPECT_FALSE(page.findChild<QComboBox*>("immoBienTenantPicker"));
        // No loading line either: someone who cannot choose a tenant is not shown a wait for the
        // list.
        EXPECT_FALSE(page.findChild<QWidget*>("immoBienTenantsLoading"));
        shoot(page, "bien_sheet_contracts_only_390", {{"Créer un contrat", "Awa Bah"}, {}, {}});
    }
    signInWith({"consulterBiensImmobiliers"});
    ImmoBienSheetPage page(uiSources(), args(), nav);
    showAt(page, renders::phone);
    // The whole action bar is missing, not just its buttons.
    EXPECT_FALSE(page.findChild<QWidget*>("immoBienActions"));
}

// Entry 0 of the drop-down stands for no tenant. Choosing it must change the store, the header,
// the tenant block and the caller's count, without throwing the reader back to the top of the
// sheet.
TEST_F(ImmoBienSheetPageTest, NoTenantRemovesTheTenantAndTheHeaderSaysVacant) {
    ImmoBienSheetPage page(uiSources(), args(), nav);
    showAt(page, renders::desktop);
    loadedIn(page);
    auto* picker = page.findChild<QComboBox*>("immoBienTenantPicker");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->currentText(), "Awa Bah");
    QScrollBar* bar = page.findChild<QScrollArea*>("immoBienSheetScroll")->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int scrolledTo = bar->value();
    // Guards the scroll checks below: on a sheet too short to scroll they would prove nothing.
    ASSERT_GT(scrolledTo, 0);
    picker->setCurrentIndex(0);
    // QComboBox emits activated for a user's choice only, not for setCurrentIndex, so it is
    // emitted by hand.
    emit picker->activated(0);
    waitOrFail([&] { return changes == 1; }, "the change callback");
    settlePosted();
    const Map doc = get("biens_immobiliers/u1").data();
    // The field is removed, not left as an empty map, and the status moves from "Occupé" to
    // "Vacant" in the same document.
    EXPECT_FALSE(doc.contains("locataire_actuel"));
    EXPECT_EQ(doc.value("statut"), docdb::Value("Vacant"));
    EXPECT_EQ(lastToast(), "Locataire mis à jour");
    EXPECT_EQ(page.findChild<QLabel*>("immoBienSheetStatus")->text(), "Vacant");
    EXPECT_TRUE(page.findChild<QLabel*>("immoBienNoTenant"));
    // Looked up afresh, as the earlier pointer may belong to a picker replaced when the sheet was
    // redrawn.
    auto* again = page.findChild<QComboBox*>("immoBienTenantPicker");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->currentIndex(), 0);
    // Where it was, or its new foot when the sheet has grown shorter.
    EXPECT_GT(bar->value(), 0);
    // If the old position was 600 and the shorter sheet scrolls to 520 at most, 520 is expected.
    EXPECT_EQ(bar->value(), std::min(scrolledTo, bar->maximum()));
    shoot(page, "bien_sheet_vacant_1280", {{"Vacant", "Aucun locataire assigné", "Assigner un locataire"}, {}, {}});
}

// With the answer set to true, each opened form reports a save at once. Both sheets share the
// navigator and the counter, so the second action is expected to bring each count to 2.
TEST_F(ImmoBienSheetPageTest, TheActionsCloseTheSheetAndOpenTheirFormsWhoseSaveRunsTheCallback) {
    nav.answer = true;
    {
        ImmoBienSheetPage page(uiSources(), args(), nav);
        showAt(page, renders::desktop);
        page.findChild<QPushButton*>("immoBienCreerContrat")->click();
        waitOrFail([&] { return changes == 1; }, "the lease form's answer");
        EXPECT_EQ(nav.backs, 1);
        ASSERT_EQ(nav.opened.size(), 1u);
        const auto* lease = nav.opened.back().argsOf<ImmoContratFormScreen>();
        ASSERT_TRUE(lease);
        ASSERT_TRUE(lease->bienPreselection);
        EXPECT_EQ(lease->bienPreselection->id, "u1");
        // A unit is preselected but no contract is passed, which makes it a new lease.
        EXPECT_FALSE(lease->contrat);
    }
    ImmoBienSheetPage page(uiSources(), args(), nav);
    showAt(page, renders::desktop);
    page.findChild<QPushButton*>("immoBienModifier")->click();
    waitOrFail([&] { return changes == 2; }, "the property form's answer");
    EXPECT_EQ(nav.backs, 2);
    const auto* form = nav.opened.back().argsOf<ImmoBienFormScreen>();
    ASSERT_TRUE(form);
    // The form needs both: the property to edit it, and the building to show it as a unit.
    ASSERT_TRUE(form->bien && form->immeuble);
    EXPECT_EQ(form->bien->id, "u1");
    EXPECT_EQ(form->immeuble->id, "i1");
}

// The fault is set before the sheet is built, so it meets the first read of the tenants. It is
// spent by the time of the retry, which then loads the list in the same sheet.
TEST_F(ImmoBienSheetPageTest, AFailedTenantReadShowsItsErrorAndARetry) {
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("permission-denied", "refused"), false, 1);
    ImmoBienSheetPage page(uiSources(), args(), nav);
    showAt(page, renders::phone);
    waitOrFail([&] { return page.state().tenantsLoad() == ImmoBienSheetState::TenantsLoad::failed; }, "the failure");
    settlePosted();
    auto* retry = page.findChild<QPushButton*>("immoBienTenantsRetry");
    ASSERT_TRUE(retry);
    // The error replaces the loading line; the two must not stand side by side.
    EXPECT_FALSE(page.findChild<QWidget*>("immoBienTenantsLoading"));
    shoot(page, "bien_sheet_tenants_failed_390", {{"Réessayer"}, {"immoBienTenantsError"}, {}});
    retry->click();
    loadedIn(page);
    EXPECT_TRUE(page.findChild<QComboBox*>("immoBienTenantPicker"));
    EXPECT_FALSE(page.findChild<QWidget*>("immoBienTenantsError"));
}

}  // namespace
