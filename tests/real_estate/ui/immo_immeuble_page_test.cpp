// A building's page as drawn: with and without units, cards grouped by floor and the table, at
// desktop and phone widths; the add-unit option followed only with the right.
#include "immo_biens_ui_fixture.h"

#include "foundation/local_keys.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_immeuble_page.h"
#include "ui/view_mode_toggle.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Units are stored and reach the page through its query, while the building itself is passed in as
// an argument.
class ImmoImmeublePageTest : public ImmoBiensUiFixture {
protected:
    // Kept in memory and not written to the store. Its id, i1, is what ties the units to it.
    static BienImmobilier building() {
        BienImmobilier b;
        b.id = "i1";
        b.nom = "Résidence Kaloum";
        b.reference = "BIEN202500001";
        b.type = TypeBien::immeuble;
        b.adresse = "Rue KA-020";
        b.ville = QStringLiteral("Conakry");
        return b;
    }
    // Stores a property whose immeuble id points at building(), which makes it one of its units.
    // Left out, the tenant is a null value, as for a vacant unit.
    void unit(const QString& id, const QString& numero, qint64 etage, const QString& statut, qint64 loyer, docdb::Value locataire = {}) {
        bien(id, "Appt " + numero, "Appartement", statut, 2,
             {{"numero_unite", numero}, {"etage", etage}, {"loyer_base", loyer}, {"charges_base", 15000}, {"nombre_pieces", 3},
              {"superficie", 85.0}, {"locataire_actuel", locataire}, {"immeuble", docdb::Map{{"id", "i1"}}}});
    }
    // Waits for the number of units as well as the status, so a page that is ready with fewer
    // units is not examined too early.
    static void ready(ImmoImmeublePage& page, size_t units) {
        waitOrFail([&] { return page.state().status() == ImmoImmeubleState::Status::ready && page.state().units().size() == units; }, "the units");
        settlePosted();
    }
};

TEST_F(ImmoImmeublePageTest, RendersABuildingWithUnitsOnTwoFloorsAsCardsAndTable) {
    // Two units on floor 1 and one on floor 3, with floor 2 left empty, one for each of three
    // statuses. The middle unit has no tenant.
    unit("a", "1A", 1, "Occupé", 1500000, docdb::Map{{"prenom", "Jean"}, {"nom", "Dupont"}});
    unit("b", "1B", 1, "Vacant", 1200000);
    unit("c", "3A", 3, "En Maintenance", 1800000);
    const QList<renders::Accepted> own{{"Résidence Kaloum", "the fixture's own name"}, {"Rue KA-020, Conakry", "the fixture's own address"}, {"BIEN202500001", "the fixture's own reference"}};
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const bool table : {false, true}) {
        AppTranslations::setLocale(locale);
        // Written before the page is built, which takes its starting layout from it.
        ViewModeStore::write(TestWorld::kv(), LocalKeys::viewTypeImmoUnites, table);
        for (const QSize size : {renders::desktop, renders::phone}) {
            ImmoImmeublePage page(uiSources(), {shop(), building(), false}, nav);
            showAt(page, size);
            ready(page, 3);
            const bool phone = size == renders::phone;
            // The table needs both the stored choice and a wide window. With the table stored, a
            // phone still gets cards grouped by floor and no toggle; a desktop gets the table,
            // ungrouped.
            EXPECT_EQ(page.state().tableView(), table && !phone);
            EXPECT_EQ(page.toggle()->isVisible(), !phone);
            EXPECT_EQ(page.state().grouped(), !(table && !phone));
            const auto floor = [](const char* n) { return trParams("immo_floor_n", {{"n", n}}); };
            QStringList texts{"Résidence Kaloum", tr("immo_occupied_plural"), tr("immo_vacant_plural"), tr("immo_income_month"),
                              tr("immo_all_floors"), floor("1"), floor("3"), "1A", "3A", tr("status")};
            // Column headings exist in the table alone and are drawn in capitals.
            if (table && !phone) texts << tr("immo_floor").toUpper() << tr("immo_rooms").toUpper();
            // The picture is named after the layout shown, not the one stored, so both phone
            // passes of a language use the same "cards" name.
            shoot(page, QStringLiteral("immeuble_%1_%2_%3").arg(table && !phone ? "table" : "cards").arg(size.width()).arg(locale),
                  {texts, {"immoImmeubleSearch", "immoImmeubleStatut", "immoImmeubleAdd", "immoImmeubleEdit"}, own});
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(ImmoImmeublePageTest, WithoutUnitsItShowsTheEmptyStateAndOpensTheNewUnitFormWhenAsked) {
    // The last argument asks the page to open the new-unit form on arrival, as if the user had
    // pressed the button.
    ImmoImmeublePage page(uiSources(), {shop(), building(), true}, nav);
    showAt(page, renders::phone);
    ready(page, 0);
    // Nothing is clicked: the form must open by itself once the page has loaded.
    waitOrFail([&] { return nav.opened.contains(ImmoBienFormScreen::name); }, "the new-unit form");
    const ImmoBienFormScreen::Args* args = nav.openings.back().argsOf<ImmoBienFormScreen>();
    ASSERT_NE(args, nullptr);
    // The form gets the building and no unit, which is how it knows to create one inside i1.
    EXPECT_EQ(args->immeuble->id, "i1");
    EXPECT_FALSE(args->bien);
    // The empty state replaces the units, and the occupancy is expected to read 0 / 1 (0 %) when
    // there are none.
    shoot(page, "immeuble_empty_390", {{"Aucun appartement", "Ajoutez les unités de cet immeuble une par une.", "0 / 1 (0 %)"},
                                       {"immoImmeubleEmptyAdd"},
                                       {}});
}

TEST_F(ImmoImmeublePageTest, WithoutTheRightTheAddUnitOptionIsIgnoredAndNoButtonShows) {
    // The right to consult opens the page but not the adding or editing of units.
    signInWith({"consulterBiensImmobiliers"});
    ImmoImmeublePage page(uiSources(), {shop(), building(), true}, nav);
    showAt(page, renders::desktop);
    ready(page, 0);
    // Gives the option one more chance to open the form before its absence is checked.
    settlePosted();
    EXPECT_FALSE(nav.opened.contains(ImmoBienFormScreen::name));
    // Without the right the buttons are not created, in the header or in the empty state.
    EXPECT_EQ(page.addButton(), nullptr);
    EXPECT_EQ(page.editButton(), nullptr);
    EXPECT_EQ(page.findChild<QPushButton*>("immoImmeubleEmptyAdd"), nullptr);
}

}  // namespace
