// The property list as drawn: cards and table at desktop and phone widths, the rights on the
// add, edit and delete controls and the building card's menu, the new building taken to its page
// with the new-unit form, and the refusal to delete a let property.
#include "immo_biens_ui_fixture.h"

#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immeuble_card_delegate.h"
#include "real_estate/ui/immo_biens_page.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/view_mode_toggle.h"

#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The tests look rows up by document id instead of position, so they do not depend on the order of
// the list.
class ImmoBiensPageTest : public ImmoBiensUiFixture {
protected:
    // Six documents but three rows: the units u1 to u3 name i1 as their building and count towards
    // its card, leaving i1, b1 and m1 in the list. A page filtered to buildings shows i1 alone.
    void world1() {
        bien("i1", "Résidence Kaloum", "Immeuble", "Vacant", 1);
        for (const auto& [id, statut, loyer] : {std::tuple{"u1", "Occupé", 50000}, {"u2", "Occupé", 70000}, {"u3", "Vacant", 60000}})
            bien(id, QStringLiteral("Appt ") + id, "Appartement", statut, 2,
                 {{"immeuble", docdb::Map{{"id", "i1"}}}, {"loyer_base", loyer}});
        bien("b1", "Boutique Madina", "Boutique", "Vacant", 5, {{"loyer_base", 1500000}, {"affectation", "Magasin"}});
        bien("m1", "Maison Dixinn", "Maison", "Occupé", 6, {{"loyer_base", 2500000}, {"superficie", 120.0}});
    }
    // The rows and the occupancy figures are waited for together, since a list with all its rows
    // may still lack the building's unit count. It needs the data of world1(), where i1 has three
    // units.
    static void loaded(ImmoBiensPage& page, int rows) {
        waitOrFail([&] { return page.state().list()->rowCount() == rows && page.state().occupancyOf("i1").unitCount == 3; }, "the list");
        settlePosted();
    }
    // An unknown id gives an empty map, whose figures read as 0 and fail the expectations without
    // a crash.
    static QVariantMap cardOf(ImmoBiensPage& page, const QString& id) {
        for (int i = 0; i < page.state().list()->rowCount(); ++i)
            if (page.state().list()->document(i).id() == id) return page.state().list()->index(i).data(ImmoBiensState::CardRole).toMap();
        return {};
    }
    // Gives -1 when the id is not in the list.
    static int rowOf(ImmoBiensPage& page, const QString& id) {
        for (int i = 0; i < page.state().list()->rowCount(); ++i)
            if (page.state().list()->document(i).id() == id) return i;
        return -1;
    }
};

// Crosses two locales, both stored view choices and two widths, eight pages in all. The phone
// draws cards whatever is stored and hides the toggle.
TEST_F(ImmoBiensPageTest, RendersCardsAndTableAtDesktopAndPhoneWidths) {
    world1();
    const QList<renders::Accepted> own{{"Résidence Kaloum", "the fixture's own names"}, {"Boutique Madina", "the fixture's own names"},
                                       {"Maison Dixinn", "the fixture's own names"}};
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale})
    for (const bool table : {false, true}) {
        AppTranslations::setLocale(locale);
        // Stored before the page is built, as a user's choice from an earlier visit would be.
        ViewModeStore::write(TestWorld::kv(), LocalKeys::viewTypeImmoBiens, table);
        for (const QSize size : {renders::desktop, renders::phone}) {
            ImmoBiensPage page(uiSources(), ImmoBiensPageArgs{shop()}, nav);
            showAt(page, size);
            loaded(page, 3);
            const bool phone = size == renders::phone;
            EXPECT_EQ(page.state().tableView(), table && !phone);
            EXPECT_EQ(page.findChild<ViewModeToggle*>("immoBiensToggle")->isVisible(), !phone);
            QStringList texts{tr("immo_biens_title"), "Résidence Kaloum", "Boutique Madina", "Maison Dixinn", tr("immo_label_tous"),
                              tr("immo_buildings"), tr("immo_other_properties"), tr("status")};
            // Column headings exist only in the wide table and are drawn in capitals, hence the
            // upper-cased translations.
            if (table && !phone) texts << tr("immo_affectation").toUpper() << tr("immo_label_loyer").toUpper();
            // Named after the view really drawn, so a phone picture says "cards" even when the
            // table is stored.
            shoot(page, QStringLiteral("biens_%1_%2_%3").arg(table && !phone ? "table" : "cards").arg(size.width()).arg(locale),
                  {texts, {"immoBiensSearch", "immoBiensStatut", "immoBiensAdd"}, own});
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // A phone showed cards: the stored choice stays the table.
    EXPECT_TRUE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoBiens));
}

// First the figures and menu of a user with every right, then the same page for one who may only
// consult and delete.
TEST_F(ImmoBiensPageTest, TheBuildingCardShowsItsFiguresAndTheMenuFollowsTheSingleRights) {
    world1();
    ImmoBiensPage page(uiSources(), ImmoBiensPageArgs{shop()}, nav);
    showAt(page, renders::desktop);
    loaded(page, 3);
    const QVariantMap i1 = cardOf(page, "i1");
    EXPECT_EQ(i1.value(ImmoBienCard::units).toInt(), 3);
    EXPECT_EQ(i1.value(ImmoBienCard::occupied).toInt(), 2);
    // Only let units bring in revenue: 50000 and 70000 make 120000, while the 60000 of the vacant
    // u3 is left out.
    EXPECT_EQ(i1.value(ImmoBienCard::revenus).toString(), page.state().money(120000));
    // The building was seeded without a floor count, which shows as a dash, not as 0.
    EXPECT_EQ(i1.value(ImmoBienCard::etages).toString(), "—");
    // Two of three is 66.7 %, rounded to 67.
    EXPECT_EQ(ImmobilierTheme::occupancyText(2, 3), "2 / 3 (67 %)");
    EXPECT_EQ(page.menuEntries(), QStringList({"edit", "delete"}));
    // The building card whole, on a phone, under "Immeubles".
    ImmoBiensPage buildings(uiSources(), ImmoBiensPageArgs{shop(), FiltreBiensType::immeubles}, nav);
    showAt(buildings, renders::phone);
    loaded(buildings, 1);
    // The status filter is not offered when the page is limited to buildings.
    EXPECT_EQ(buildings.findChild<QWidget*>("immoBiensStatut"), nullptr);
    shoot(buildings, "biens_immeubles_390", {{"Résidence Kaloum", "Immeubles"}, {"immoBiensSearch"}, {}});

    // The new rights must be in place before the limited page is built.
    signInWith({"supprimerBiens", "consulterBiensImmobiliers"});
    ImmoBiensPage limited(uiSources(), ImmoBiensPageArgs{shop()}, nav);
    showAt(limited, renders::desktop);
    loaded(limited, 3);
    EXPECT_EQ(limited.menuEntries(), QStringList({"delete"}));
    EXPECT_EQ(limited.addButton(), nullptr);
    // The property card: its delete icon only.
    const int row = rowOf(limited, "b1");
    const QModelIndex index = limited.state().list()->index(row);
    const QRect rect = limited.listView()->visualRect(index);
    // The card's icons are painted by the delegate and are not widgets, so they cannot be found by
    // name. The card is swept in steps of 4 pixels, which meets any icon at least that wide and
    // high.
    bool sawDelete = false, sawEdit = false;
    for (int x = rect.left(); x < rect.right(); x += 4)
        for (int y = rect.top(); y < rect.bottom(); y += 4)
            if (const auto hit = limited.delegate()->hitAt(rect, index, QPoint(x, y))) {
                sawDelete |= *hit == ImmeubleCardDelegate::Hit::remove;
                sawEdit |= *hit == ImmeubleCardDelegate::Hit::edit;
            }
    EXPECT_TRUE(sawDelete);
    EXPECT_FALSE(sawEdit);
}

// The form's answer must lead on to the building's page. The building is never stored here, so the
// page can only have it from that answer.
TEST_F(ImmoBiensPageTest, ACreatedBuildingOpensItsPageWithTheNewUnitForm) {
    BienImmobilier created;
    created.id = "i9";
    created.reference = "BIEN202500009";
    created.nom = "Tour Ratoma";
    created.type = TypeBien::immeuble;
    // Only the building form is answered; any other screen opened gets an empty value.
    nav.answer = [created](const ScreenOpening& o) -> std::any {
        if (o.argsOf<ImmoImmeubleFormScreen>()) return created;
        return {};
    };
    ImmoBiensPage page(uiSources(), ImmoBiensPageArgs{shop()}, nav);
    showAt(page, renders::desktop);
    page.addImmeuble();
    waitOrFail([&] { return nav.opened.contains(ImmoImmeublePageArgs::route); }, "the building's page");
    const ImmoImmeublePageArgs* args = nav.openings.back().routeArgs<ImmoImmeublePageArgs>();
    ASSERT_NE(args, nullptr);
    // The reference was set on the answered object alone, which proves that this very building was
    // handed over.
    EXPECT_EQ(args->immeuble.reference, "BIEN202500009");
    EXPECT_TRUE(args->ajouterAppartement);
}

// The active contract c1 names m1 as its property, and that link is what blocks the deletion.
TEST_F(ImmoBiensPageTest, DeletingALetPropertyShowsTheRefusalAndKeepsIt) {
    world1();
    set("contrats_location/c1", {{"boutique", docdb::Map{{"id", "B1"}}}, {"bien", docdb::Map{{"id", "m1"}}}, {"statut", "Actif"}});
    ImmoBiensPage page(uiSources(), ImmoBiensPageArgs{shop()}, nav);
    showAt(page, renders::desktop);
    loaded(page, 3);
    // Dereferencing the result relies on loaded() having waited for the rows, m1 among them.
    page.deleteNow(*page.state().bienAt(rowOf(page, "m1")));
    waitOrFail([&] { return !toasts.visible().empty(); }, "the toast");
    EXPECT_EQ(toasts.visible().back().message, "Ce bien a un contrat de location actif. Résiliez-le avant de supprimer le bien.");
    // Checked after pending writes have settled, so a deletion still on its way could not slip
    // past.
    settleWrites();
    EXPECT_TRUE(get("biens_immobiliers/m1").exists());
}

}  // namespace
