// The time entries page on screen: cards and table in both languages at desktop and phone widths,
// the buttons each right shows, validating from a card and from a row, the terminals and the
// self clock-in it opens.
#include "hr_ui_fixture.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "hr/hr_days.h"
#include "hr/pointages_page_state.h"
#include "hr/ui/pointages_card_delegate.h"
#include "hr/ui/pointages_table_delegate.h"
#include "hr/ui/pointages_page.h"
#include "platform/key_value_store.h"

#include "hr/ui/rh_filter_field.h"
#include "ui/modal_overlay.h"

#include <QCalendarWidget>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using docdb::Map;
using docdb::Value;

namespace {
// Days are in January 2026, so pptAt(14, 17, 30) is 14 January at 17:30.
QDateTime pptAt(int day, int h, int m = 0) { return QDateTime(QDate(2026, 1, day), QTime(h, m)); }

// Layout and rights are set before page() builds the screen. Cards and rows are painted by
// delegates and have no widgets of their own, so the tests find a row by its document id and click
// at a computed point.
class PointagesPageTest : public HrUiFixture {
protected:
    // Today is the 15th, after the days of the seeded entries, and it is also the last day the
    // range picker allows.
    PointagesPageTest() { world.clock.setNow(pptAt(15, 10)); }
    std::unique_ptr<PointagesPage> page(QSize size) {
        auto p = std::make_unique<PointagesPage>(uiSources(), shop(), nav);
        showAt(*p, size);
        // Any status but loading ends the wait, so the tests check the rows they need themselves.
        waitOrFail([&] { return p->state().list()->status() != QueryListModel::Status::loading; }, "the entries");
        settlePosted();
        return p;
    }
    // The entry is pending, manual and without a break unless extra says otherwise. Its day is the
    // day of the clock-in, whatever the exit, and a null exit leaves it open.
    void entry(const QString& id, const QString& nom, const QDateTime& entree, const Value& sortie, Map extra = {}) {
        Map m{{"employer_id", id + "_e"},
              {"entreprise_id", "E1"},
              {"date_only", Value(HrDays::dayStart(entree))},
              {"source", "manuel"},
              {"employer", Map{{"id", id + "_e"}, {"nom", nom}, {"photo", Value()}, {"poste", "Vendeur"}}},
              {"entree", Value(entree)},
              {"sortie", sortie},
              {"pause_minutes", 0},
              {"valide", false}};
        // The extra fields go in last so that they replace the defaults: p1's break of 60 and its
        // validated flag take the place of 0 and false.
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("pointages/" + id, m);
    }
    // One entry per day: p1 is validated, p2 is pending and still open, p3 is pending and came
    // from a terminal. The one-day range test relies on p2 being alone on the 13th.
    void seed() {
        entry("p1", "Ali Camara", pptAt(14, 8), Value(pptAt(14, 17, 30)), {{"pause_minutes", 60}, {"valide", true}});
        entry("p2", "Aminata Sow", pptAt(13, 8, 5), Value());
        entry("p3", "Binta Diallo", pptAt(12, 7), Value(pptAt(12, 15)), {{"source", "biometrie"}});
    }
    // False means missing as well as hidden. Tests that need a button to be absent use findChild.
    static bool visible(QWidget* root, const char* name) {
        auto* w = root->findChild<QWidget*>(name);
        return w && w->isVisible();
    }
    // The click goes to the viewport because visualRect gives its rectangles in viewport
    // coordinates.
    static void clickAt(QListView* view, const QPoint& at) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        settlePosted();
    }
};
}  // namespace

TEST_F(PointagesPageTest, Renders) {
    seed();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Written again in each round, since the desktop part switches the layout to the
            // table.
            TestWorld::kv().write(LocalKeys::viewTypeRhPointages, "grid");
            auto p = page(size);
            ASSERT_EQ(p->state().list()->rowCount(), 3);
            shoot(*p, "pointages_cards_" + tag,
                  {{tr("timesheets"), tr("period"), tr("all_employees"), "Ali Camara", "Binta Diallo"},
                   {"pointagesCards", "pointagesPeriod", "pointagesEmployee", "pointagesAdd"},
                   {}});
            // A phone has no layout button, so the table is shot at desktop width alone.
            if (size == renders::desktop) {
                EXPECT_TRUE(visible(p.get(), "pointagesLayout"));
                p->state().toggleLayout();
                settlePosted();
                shoot(*p, "pointages_table_" + tag,
                      {{tr("employee").toUpper(), tr("date").toUpper(), tr("hours_worked_short").toUpper(), tr("status").toUpper(),
                        "Aminata Sow"},
                       {"pointagesTableCard"},
                       {}});
            }
        }
    }
}

TEST_F(PointagesPageTest, APhoneShowsCardsWithoutToggleAndKeepsTheStoredTable) {
    seed();
    TestWorld::kv().write(LocalKeys::viewTypeRhPointages, "table");
    auto p = page(renders::phone);
    EXPECT_TRUE(visible(p.get(), "pointagesCards"));
    EXPECT_FALSE(visible(p.get(), "pointagesTableCard"));
    EXPECT_FALSE(visible(p.get(), "pointagesLayout"));
    // Showing cards on a phone must not overwrite the user's stored choice.
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeRhPointages), Value("table"));
    // The same page is widened, not rebuilt: the stored table layout has to take effect on the
    // resize.
    p->resize(renders::desktop);
    settlePosted();
    EXPECT_TRUE(visible(p.get(), "pointagesTableCard"));
}

TEST_F(PointagesPageTest, ASelfServiceUserSeesHisButtonAndCannotValidate) {
    seed();
    // He may read entries and clock himself in, but neither add nor validate, and the terminals
    // button is not built for him either.
    grantOnly({UserAction::consulterPointages, UserAction::pointerSelf});
    TestWorld::kv().write(LocalKeys::viewTypeRhPointages, "grid");
    auto p = page(renders::desktop);
    EXPECT_FALSE(p->findChild<QPushButton*>("pointagesAdd"));
    EXPECT_FALSE(p->findChild<QToolButton*>("pointagesDevices"));
    EXPECT_TRUE(visible(p.get(), "pointagesSelfClock"));
    // The view is looked up below the cards container, so the table's view cannot be picked by
    // mistake.
    auto* view = p->findChild<QWidget*>("pointagesCards")->findChild<QListView*>();
    ASSERT_TRUE(view);
    // Aminata's entry is pending: where a manager taps "validate", nothing happens.
    int row = -1;
    // The row is searched by id, so the test does not depend on how the list is sorted.
    for (int r = 0; r < p->state().list()->rowCount(); ++r)
        if (p->state().list()->document(r).id() == "p2") row = r;
    ASSERT_GE(row, 0);
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // The rectangle is computed from the tile and the label, so it gives the place of the chip
    // whatever this user's right allows.
    clickAt(view, PointagesCardDelegate::statusRect(rect, tr("validate")).center());
    EXPECT_EQ(stored("pointages/p2").value("valide"), Value(false));
}

TEST_F(PointagesPageTest, AManagerValidatesFromACardAndFromARow) {
    seed();
    // The cards round validates p2, so the table round needs a pending entry of its own.
    entry("p4", "Djénabou Bah", pptAt(11, 9), Value(pptAt(11, 10)));
    for (const bool table : {false, true}) {
        SCOPED_TRACE(table ? "table" : "cards");
        TestWorld::kv().write(LocalKeys::viewTypeRhPointages, table ? "table" : "grid");
        auto p = page(renders::desktop);
        const QString id = table ? "p4" : "p2";
        int row = -1;
        for (int r = 0; r < p->state().list()->rowCount(); ++r)
            if (p->state().list()->document(r).id() == id) row = r;
        // Without this stop a missing entry would leave row at -1, and the click would land on an
        // empty rectangle.
        ASSERT_GE(row, 0);
        // The two layouts are separate list views with their own object names.
        auto* view = p->findChild<QListView*>(table ? "pointagesTable" : "moduleList");
        ASSERT_TRUE(view);
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // A tap elsewhere on the tile does nothing.
        clickAt(view, rect.center() - QPoint(rect.width() / 4, 0));
        EXPECT_EQ(stored("pointages/" + id).value("valide"), Value(false));
        // Each delegate places its chip differently, so the point comes from the delegate of the
        // layout on screen.
        const QRect chip = table ? PointagesTableDelegate::statusRect(rect, tr("validate"))
                                 : PointagesCardDelegate::statusRect(rect, tr("validate"));
        clickAt(view, chip.center());
        // The click starts a write, so the stored value is waited for and not read at once.
        waitFor([&] { return stored("pointages/" + id).value("valide") == Value(true); }, "the entry validated");
    }
}

TEST_F(PointagesPageTest, TheButtonsOpenTheTerminalsTheFormAndTheSelfClockIn) {
    auto p = page(renders::desktop);
    p->findChild<QToolButton*>("pointagesDevices")->click();
    p->findChild<QPushButton*>("pointagesAdd")->click();
    settlePosted();
    // The list also checks the order of the two clicks.
    EXPECT_EQ(nav.opened, (QStringList{"rh_pointage_devices", "manual_pointage_form"}));

    // The manager is linked to no employee file.
    p->openSelfClock();
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the toast");
    EXPECT_EQ(toasts.visible().back().message, tr("self_clock_no_employer"));
    EXPECT_EQ(toasts.visible().back().title, tr("not_linked"));
    // Still the two screens from before: the toast came in place of the sheet.
    EXPECT_EQ(nav.opened.size(), 2);

    set("employes/e7", Map{{"nom", "Fanta Touré"}, {"status", "actif"}, {"boutique", shopCopy()}});
    // The user is replaced while the page stays open, so the link to an employee has to be read
    // when the button is used.
    Utilisateur linked = manager();
    linked.employerId = QStringLiteral("e7");
    session.setUser(linked);
    p->openSelfClock();
    // The sheet does not open at once, so the third screen is waited for. The size check also
    // keeps back() from reading an earlier one.
    waitOrFail([&] { return nav.opened.size() == 3; }, "the sheet opened");
    EXPECT_EQ(nav.opened.back(), "self_clock_sheet");
}

TEST_F(PointagesPageTest, WithoutACompanyTheBannerShowsAndTheListIsEmpty) {
    // A copy of the shop with its company emptied. The page is built by hand because page() passes
    // the full shop.
    Boutique alone = shop();
    alone.entreprise = Map{};
    PointagesPage p(uiSources(), alone, nav);
    showAt(p, renders::phone);
    // Waiting for empty, and not just for the end of loading, rules out a list that ended in an
    // error.
    waitOrFail([&] { return p.state().list()->status() == QueryListModel::Status::empty; }, "the empty list");
    shoot(p, "pointages_no_company_fr_FR_390", {{tr("rh_no_entreprise_warning"), tr("no_timesheet_yet")}, {"rhMissingEntrepriseBanner"}, {}});
}

TEST_F(PointagesPageTest, ThePeriodFieldOpensTheRangePickerUpToTodayAndAOneDayRangeShowsThatDay) {
    seed();
    TestWorld::kv().write(LocalKeys::viewTypeRhPointages, "grid");
    auto p = page(renders::desktop);
    p->pickPeriod();
    settlePosted();
    ModalOverlay* dialog = ModalOverlay::top(p.get());
    ASSERT_TRUE(dialog);
    auto* calendar = dialog->findChild<QCalendarWidget*>();
    ASSERT_TRUE(calendar);
    // The upper limit is the world's clock, not the machine's date.
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 1, 15));
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    // The signal is emitted directly, once for the start and once for the end. The same day twice
    // must give a range of one day, not an unfinished choice.
    emit calendar->clicked(QDate(2026, 1, 13));
    emit calendar->clicked(QDate(2026, 1, 13));
    // The button is found by its text, which is "OK" here.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
    settlePosted();
    EXPECT_EQ(p->state().periodStart().date(), QDate(2026, 1, 13));
    EXPECT_EQ(p->state().periodEnd().date(), QDate(2026, 1, 13));
    // Both parts are needed: the three rows of the wider period can still be there until the new
    // query has loaded.
    waitOrFail([&] { return p->state().list()->isLoaded() && p->state().list()->rowCount() == 1; }, "that day's entry");
    EXPECT_EQ(p->state().list()->document(0).id(), "p2");
    QString shown;
    // Several fields may share this name, so the text is taken from one that is visible.
    for (RhFilterField* f : p->findChildren<RhFilterField*>("pointagesPeriod"))
        if (f->isVisible()) shown = f->text();
    EXPECT_EQ(shown, QString("13/01/2026 → 13/01/2026"));
}
