// The floor plan's widgets: what a user without the right is shown and refused, drops on the
// zones, and the renders in both languages at both widths.
#include "restaurant/ui/floor_screen_fixture.h"

#include "foundation/app_translations.h"
#include "restaurant/section_page_state.h"
#include "restaurant/ui/section_page.h"
#include "restaurant/ui/section_zone.h"
#include "roles/role_permission_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

using namespace restaurant_fixture;

namespace {

// Adds a stocked room and widget probes to the floor screen fixture. A test stores its documents,
// builds a page with page(), and calls settle() after each change of state, because the checks
// read widgets that follow the state.
class FloorScreen : public FloorScreenTest {
protected:
    void room() {
        put("sections/s1", areaDoc("Salle principale"));
        put("sections/s2", areaDoc("Terrasse"));
        put("sections/s3", areaDoc("Bar"));
        // Six tables go to Salle principale and two to Terrasse, while Bar stays empty. The tests
        // rely on these numbers: moving one table from the first to the second gives 5 and 3, and
        // Bar supplies the zero count.
        for (int i = 1; i <= 6; ++i) table("t" + QString::number(i), "Table " + QString::number(i), "s1", "Salle principale");
        table("p1", "Parasol 1", "s2", "Terrasse");
        table("p2", "Parasol 2", "s2", "Terrasse");
        // The reservation lies one hour ahead of the test clock and points at t2, so at least one
        // tile of Salle principale must carry a badge.
        put("reservations/r1", Map{{"boutique", shopCopy()}, {"nom", "Awa"}, {"status", "prevue"},
                                   {"date_heure", Value(world.clock.now().addSecs(3600))}, {"table", Map{{"id", "t2"}}}});
    }
    std::unique_ptr<SectionPage> page(QSize size) {
        auto p = shown<SectionPage>(size);
        settle(*p);
        return p;
    }
    static void settle(SectionPage& p, std::source_location at = std::source_location::current()) {
        // Loading has to end first: the widgets post their updates in response to it, so draining
        // the posted events earlier would miss them. The caller's location is passed on so that a
        // timeout points at the waiting line.
        waitOrFail([&] { return !p.state().loading(); }, "the sections read", at);
        settlePosted(at);  // what the widgets posted meanwhile
    }
    static QList<QWidget*> visibleNamed(QWidget* root, const char* name) {
        QList<QWidget*> out;
        // The search is recursive and also finds hidden widgets, hence the filter.
        // isVisibleTo(root) asks about visibility relative to the page, so a control that exists
        // but is hidden does not count.
        for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(root)) out << w;
        return out;
    }
    // Asks a zone whether it would take a table, without a real drag. Qt creates a drag enter
    // event as ignored, so true means the zone accepted it. sendEvent delivers before returning,
    // which lets the event and its data live on the stack.
    static bool acceptsDrop(SectionZone* zone, const QString& tableId) {
        QMimeData mime;
        mime.setData(QString::fromLatin1(SectionTableTile::kMime), tableId.toUtf8());
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        return enter.isAccepted();
    }
    // Returns the first zone with that name, or null when there is none. Most callers use the
    // result directly, so the name must be one stored by room().
    SectionZone* zoneOf(SectionPage& p, const QString& nom) {
        for (SectionZone* z : p.zones())
            if (z->area().nom == nom) return z;
        return nullptr;
    }
};

}  // namespace

TEST_F(FloorScreen, WithoutTheRightTheZonesShowButNothingChanges) {
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    room();
    session.setUser(userOf("S1", "Serveur", "1234"));
    auto p = page(renders::desktop);
    // An assertion rather than an expectation: the lines below use zones found by name and would
    // dereference null if they were absent.
    ASSERT_EQ(p->zones().size(), 3);
    EXPECT_FALSE(p->fabs()->isVisibleTo(p.get()));
    EXPECT_TRUE(visibleNamed(p.get(), "floorZoneMenu").isEmpty());
    EXPECT_TRUE(visibleNamed(p.get(), "floorZoneAdd").isEmpty());
    bool reservedShown = false;
    for (SectionTableTile* t : zoneOf(*p, "Salle principale")->tiles()) reservedShown |= t->reserved();
    EXPECT_TRUE(reservedShown) << "the badges show to everyone";
    // The signal is emitted directly, so the check covers what the page does with a tap and not
    // the mouse handling. Events are then processed so that a sheet opened by a queued call would
    // be there to find.
    emit zoneOf(*p, "Salle principale")->tiles().front()->tapped();
    QApplication::processEvents();
    EXPECT_TRUE(p->findChildren<BottomSheet*>().isEmpty()) << "a tap opens nothing";
    // Edit mode is switched on through the state, without any button. The next test shows that
    // edit mode accepts this same drop for its user, so the refusal here comes from the missing
    // right.
    p->state().toggleEditMode();
    settle(*p);
    EXPECT_FALSE(acceptsDrop(zoneOf(*p, "Terrasse"), "t1"));

    // A shop without areas: no "create_section" for this user.
    put("sections/s1", areaDoc("x", "B9"));
    // The same three documents are rewritten under B9 instead of being removed, so the reload has
    // none left for this shop and the empty state appears.
    put("sections/s2", areaDoc("x", "B9"));
    put("sections/s3", areaDoc("x", "B9"));
    await(p->state().load());
    settle(*p);
    EXPECT_TRUE(visibleNamed(p.get(), "floorEmpty").size() == 1);
    EXPECT_TRUE(visibleNamed(p.get(), "floorCreateSection").isEmpty());
}

TEST_F(FloorScreen, ZonesTakeDropsInEditModeOnlyAndShowTheMove) {
    room();
    auto p = page(renders::desktop);
    SectionZone* terrasse = zoneOf(*p, "Terrasse");
    ASSERT_TRUE(terrasse);
    // The same table and zone are tried before and after the toggle, so the mode is the only
    // difference between the two answers.
    EXPECT_FALSE(acceptsDrop(terrasse, "t1")) << "view mode";
    p->state().toggleEditMode();
    settle(*p);
    // The zone is looked up again after settling, so the check does not depend on the earlier
    // widget having survived the change.
    EXPECT_TRUE(acceptsDrop(zoneOf(*p, "Terrasse"), "t1"));
    // A drag enter only tests acceptance and moves nothing. The move itself is made by calling the
    // page's drop handler with the table id and the target area.
    p->dropped("t1", zoneOf(*p, "Terrasse")->area());
    settle(*p);
    // Terrasse goes from 2 to 3 tiles and Salle principale from 6 to 5, which shows that the table
    // was moved and not copied.
    EXPECT_EQ(zoneOf(*p, "Terrasse")->tiles().size(), 3);
    EXPECT_EQ(zoneOf(*p, "Terrasse")->tiles().last()->table().nom, "Table 1") << "at the end until the next load";
    EXPECT_EQ(zoneOf(*p, "Salle principale")->tiles().size(), 5);
}

TEST_F(FloorScreen, RendersInBothLanguagesAtBothWidths) {
    room();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // The locale is set before the page is built, so its texts and the expected ones come from
        // the same language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            // Locale and width together keep the image names distinct, so no pass overwrites the
            // picture of another.
            const QString tag = locale + "_" + QString::number(size.width());
            SCOPED_TRACE(tag.toStdString());
            auto p = page(size);
            ASSERT_EQ(p->zones().size(), 3);
            const int cols = size.width() < 600 ? 1 : 2;
            // Two zones a row from the tablet width on, one on a phone.
            const int salle = zoneOf(*p, "Salle principale")->geometry().top();
            // Comparing the two booleans covers both layouts in one line: with two columns the
            // tops must be equal, with one column they must differ.
            EXPECT_EQ(zoneOf(*p, "Terrasse")->geometry().top() == salle, cols == 2);
            // Bar is the third zone, so it falls below the first in either layout: second row with
            // two columns, third row with one.
            EXPECT_GT(zoneOf(*p, "Bar")->geometry().top(), salle);
            for (SectionZone* z : p->zones()) {
                EXPECT_GE(z->height(), SectionZone::kMinHeight);
                for (SectionTableTile* t : z->tiles()) EXPECT_EQ(t->size(), QSize(80, 80));
            }
            // An empty result means nothing was found wrong. The counts are written out because
            // they read the same in both languages: "0 table" for Bar and "6 tables" for Salle
            // principale.
            EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("floor_plan"), "0 table", "6 tables"},
                                                   {"floorFabs", "floorZoneMenu"}}),
                      "");
            EXPECT_TRUE(p->grab().save(renders::renderDir("restaurant") + "/floor_view_" + tag + ".png"));
            p->state().toggleEditMode();
            settle(*p);
            EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("floor_drag_hint")}, {"floorEditBadge"}}), "");
            EXPECT_TRUE(p->grab().save(renders::renderDir("restaurant") + "/floor_edit_" + tag + ".png"));
            // No section is given, so the sheet is expected to offer the section chips to choose
            // from.
            p->openTableSheet(std::nullopt);
            settle(*p);
            EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("floor_table_count"), AppTranslations::tr("floor_pick_section")},
                                                   {"floorSectionChip"}}),
                      "");
            EXPECT_TRUE(p->grab().save(renders::renderDir("restaurant") + "/floor_add_tables_" + tag + ".png"));
            // Closes overlays until none is left, so that no sheet stays open into the next pass.
            while (ModalOverlay::closeTop()) {}
        }
    }
}

// room() is not called here, so no section is stored and the page has only its empty state to
// show, with the create button this user is offered.
TEST_F(FloorScreen, AnEmptyShopRendersItsEmptyState) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            EXPECT_EQ(renders::findingsIn(p.get(), {{AppTranslations::tr("floor_no_section_found")}, {"floorEmpty", "floorCreateSection"}}), "");
            EXPECT_TRUE(p->grab().save(renders::renderDir("restaurant") + "/floor_empty_" + tag + ".png"));
        }
    }
}
