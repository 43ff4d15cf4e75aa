// The HR dashboard on screen: the indicators in one row from 640 wide and two below, three alert
// tiles, the quick actions and the menu each behind its right, the end drawer's entries and
// badges, the error and retry of a failed load, the shop without company, in both languages.
#include "../employer_fixture.h"
#include "hr_ui_fixture.h"
#include "../rh_dashboard_fixture.h"

#include "hr/ui/rh_dashboard_page.h"
#include "support/recording_print_service.h"
#include "hr/ui/rh_dashboard_end_drawer.h"
#include "ui/snack_bar_area.h"
#include "hr/rh_stats_service.h"
#include "support/csv_reader.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QMenu>
#include <QToolButton>

namespace {
// Adds to the shared HR records a way to open a loaded page, a set of records that raises five
// alerts, and lookups that count only widgets the page isn't hiding.
class RhDashboardPageTest : public RhDashboardRecords<HrUiFixture> {
protected:
    // Returns the page once its first load is over, so tests start from settled figures. Rights,
    // locale and records have to be set before the call to be part of that load.
    std::unique_ptr<RhDashboardPage> open(Boutique b = shop()) {
        auto page = std::make_unique<RhDashboardPage>(uiSources(), std::move(b), false, nav);
        // A fatal assertion can't be used in a function that returns a value, so a load that never
        // ends is recorded here and the test goes on.
        EXPECT_TRUE(waitUntil([&] { return !page->state().loading(); }, "the dashboard's load"));
        return page;
    }
    // Two pending leave requests, a pending absence, a contract ending in ten days and an active
    // employee without February's payslip: five alerts.
    void fiveAlerts() {
        employee("a1", "actif");
        employee("a2", "conge");
        conge("l1", "enAttente", QStringLiteral("Mariama Sow"));
        conge("l2", "enAttente", QStringLiteral("Ibrahima Diallo"));
        absence("x1", "a1", "en_attente", at(2026, 3, 20), at(2026, 3, 20));
        contrat("c1", now().addDays(10), true, docdb::Map{{"employer", docdb::Map{{"nom", "Fatoumata Bah"}}}});
        // Only a2 gets February's payslip, which leaves a1 as the employee who lacks one.
        bulletin("s2", "a2", 2026, "02");
        entry("p1", QStringLiteral("a1"));
    }
    // Counts the alert tiles not hidden within the page. Hidden ones may still be among its
    // children, so the length of findChildren alone would not do.
    static int tiles(QWidget& page) {
        int n = 0;
        for (QWidget* w : page.findChildren<QWidget*>("rhAlertItem"))
            if (w->isVisibleTo(&page)) ++n;
        return n;
    }
    // Several widgets may carry the same name, so this returns the first one not hidden, or null.
    // isVisibleTo looks at hiding between the widget and the page, so the answer doesn't depend on
    // the page itself being on screen.
    static QWidget* visible(QWidget& page, const char* name) {
        for (QWidget* w : page.findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(&page)) return w;
        return nullptr;
    }
    // Takes the result of visible() directly, null included. The fatal assertion leaves only this
    // helper, so the test carries on after a missing widget with the failure recorded.
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settlePosted();
    }
};
}  // namespace

TEST_F(RhDashboardPageTest, IndicatorsStandInOneRowFrom640WideWithThreeAlertsAndTheQuickActions) {
    fiveAlerts();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // 639 and 640 stand on either side of the breakpoint; 1280 is an ordinary desktop width.
        for (const int width : {639, 640, 1280}) {
            // A new page for each locale and width, so its texts are built in the language just
            // set. The records are written once, before the loops.
            auto page = open();
            showAt(*page, QSize(width, 1100));
            EXPECT_EQ(page->statsInOneRow(), width >= 640) << width;
            QWidget* first = visible(*page, "rhStatEmployees");
            QWidget* third = visible(*page, "rhStatAbsent");
            ASSERT_TRUE(first && third);
            // The tiles' own positions are relative to their parents, so both are mapped to the
            // page first. With two to a row the third indicator drops to the second row, hence a
            // greater y; in one row the two are equal.
            if (width >= 640) EXPECT_EQ(first->mapTo(page.get(), QPoint()).y(), third->mapTo(page.get(), QPoint()).y());
            else EXPECT_GT(third->mapTo(page.get(), QPoint()).y(), first->mapTo(page.get(), QPoint()).y());
            // Five alerts are raised but three tiles are shown; the menu's pills, not the tiles,
            // account for all five.
            EXPECT_EQ(tiles(*page), 3);
            shoot(*page, QStringLiteral("rh_dashboard_%1_%2").arg(locale).arg(width),
                  {{tr("rh_dashboard_title"), tr("hr_module"), tr("employees_kpi"), tr("present_today"), tr("absent_today"),
                    tr("monthly_payroll"), tr("rh_alerts"), tr("rh_alert_leave_pending_title"), tr("rh_quick_actions"),
                    tr("rh_quick_actions_sub"), tr("print_payroll_state"), tr("generate_payslips"), tr("add_employee_btn"), tr("hr_modules"),
                    tr("rh_priority_high"), "Boutique Kaloum"},
                   {"rhStatEmployees", "rhStatPresent", "rhStatAbsent", "rhStatPayroll", "rhQuickPrint", "rhQuickGenerate", "rhQuickAdd",
                    "rhQuickEmployees", "rhDashboardModulesHint", "rhDashboardAdd", "rhDashboardLayouts", "rhDashboardExport"},
                   {}});
        }
    }
}

// Follows one path through the page: the hint opens the drawer, a tile closes it and navigates,
// then the alerts, quick actions and layouts button add their own destinations to the same
// navigation log.
TEST_F(RhDashboardPageTest, TheMenuCountsEveryAlertByKindAndATapClosesItThenOpensThePage) {
    fiveAlerts();
    auto page = open();
    showAt(*page, renders::desktop);
    click(visible(*page, "rhDashboardModulesHint"));
    RhDashboardEndDrawer* drawer = page->menu();
    ASSERT_TRUE(drawer);
    ASSERT_EQ(drawer->items().size(), 7u);
    QStringList badges;
    for (auto* b : drawer->findChildren<QLabel*>("rhMenuBadge")) badges << b->text();
    // 2 + 1 + 1 + 1 makes the five alerts. Seven entries give four pills, so the other three have
    // nothing to count.
    EXPECT_EQ(badges, (QStringList{"2", "1", "1", "1"})) << "leave, absences, contracts, payslips";
    shoot(*page, "rh_dashboard_menu_fr_FR_1280", {{tr("hr_modules"), tr("leaves"), tr("timesheets"), tr("bonuses"), tr("close")}, {"rhDashboardEndDrawer"}, {}});
    // Index 3 is an entry without a pill, the one that opens rh_pointages, so tile positions and
    // pill positions differ.
    click(drawer->findChildren<QWidget*>("rhMenuTile").at(3));
    EXPECT_EQ(page->menu(), nullptr);
    EXPECT_EQ(nav.opened, (QStringList{"rh_pointages"}));

    // The alerts open their kind's page; the quick actions theirs.
    const QList<QWidget*> alerts = page->findChildren<QWidget*>("rhAlertItem");
    // The first alert is a pending leave request, which is why rh_conges comes next in the log.
    click(alerts.at(0));
    click(visible(*page, "rhQuickGenerate"));
    click(visible(*page, "rhQuickEmployees"));
    click(visible(*page, "rhQuickAdd"));
    qobject_cast<QAbstractButton*>(visible(*page, "rhDashboardLayouts"))->click();
    settlePosted();
    // The log is cumulative: the menu's destination stays first and the five clicks follow in the
    // order they were made.
    EXPECT_EQ(nav.opened, (QStringList{"rh_pointages", "rh_conges", "rh_bulletins", "rh_employes", "employer_form", "bulletin_template_picker"}));
}

TEST_F(RhDashboardPageTest, RightsDecideTheButtonsChipsAndEntries) {
    fiveAlerts();
    // Replaces the fixture's rights before the page is built. These two allow the employee list
    // and the leaves, but none of the payslip or employee editing actions.
    grantOnly({UserAction::consulterLesEmployes, UserAction::consulterConges});
    auto page = open();
    showAt(*page, renders::phone);
    EXPECT_FALSE(visible(*page, "rhDashboardLayouts")) << "the layout picker needs gererBulletins";
    EXPECT_FALSE(visible(*page, "rhQuickGenerate"));
    EXPECT_FALSE(visible(*page, "rhQuickPrint"));
    EXPECT_FALSE(visible(*page, "rhDashboardAdd"));
    // On a phone the export folds into the bar's menu, which leaves the title whole.
    EXPECT_FALSE(visible(*page, "rhDashboardExport"));
    auto* folded = qobject_cast<QToolButton*>(visible(*page, "rhDashboardOverflow"));
    ASSERT_TRUE(folded && folded->menu());
    QStringList entries;
    for (const QAction* a : folded->menu()->actions()) entries << a->text();
    // The exact list matters: a forbidden action must not come back through the folded menu after
    // its button has gone.
    EXPECT_EQ(entries, (QStringList{tr("rh_export_iso"), tr("refresh")})) << "the export is everyone's";
    auto* title = page->findChild<QLabel*>("appBarTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), tr("rh_dashboard_title")) << "not cut on a phone";
    // The same page is widened rather than rebuilt, so the export has to move back out of the menu
    // when the size changes.
    showAt(*page, renders::desktop);
    EXPECT_TRUE(visible(*page, "rhDashboardExport"));
    EXPECT_FALSE(visible(*page, "rhDashboardOverflow"));
    EXPECT_TRUE(visible(*page, "rhQuickEmployees"));

    // Without consulterLesEmployes the last chip goes too. The quick actions section still stands,
    // with its title and subtitle and no chip in it.
    grantOnly({UserAction::consulterConges});
    auto bare = open();
    showAt(*bare, renders::phone);
    for (const char* chip : {"rhQuickPrint", "rhQuickGenerate", "rhQuickAdd", "rhQuickEmployees"}) EXPECT_FALSE(visible(*bare, chip)) << chip;
    shoot(*bare, "rh_dashboard_no_actions_fr_FR_390", {{tr("rh_quick_actions"), tr("rh_quick_actions_sub")}, {"rhDashboardQuickActions"}, {}});

    // This right gives no menu entry, though it concerns employees: the entries follow the rights
    // to consult.
    grantOnly({UserAction::ajouterModifierEmployes});
    auto none = open();
    showAt(*none, renders::phone);
    EXPECT_FALSE(visible(*none, "rhDashboardModulesHint")) << "no entry: no hint";
    // With the hint hidden there is nothing to click, so the menu is opened by a direct call. It
    // still returns a drawer, holding the refusal in place of entries.
    RhDashboardEndDrawer* drawer = none->openMenu();
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(drawer->items().empty());
    shoot(*none, "rh_dashboard_menu_denied_fr_FR_390", {{tr("permission_denied")}, {"rhDrawerEmpty"}, {}});
}

// Goes through three loads on one page: a slow one, a failed one and a retry. Throughout, the
// alert tiles already shown must stay while the figures give way to the spinner or the error.
TEST_F(RhDashboardPageTest, AReloadSpinsTheFiguresOverTheOldAlertsAndAFailureShowsItsErrorAndRetry) {
    fiveAlerts();
    auto page = open();
    showAt(*page, renders::desktop);
    // The latency is set after the first load, so only the reload is slow enough for its loading
    // state to be observed.
    world.faulty->setLatency(HrCall::QueryRead, 400);
    click(page->findChild<QWidget*>("rhDashboardReload"));
    EXPECT_TRUE(page->state().loading());
    EXPECT_TRUE(visible(*page, "rhDashboardLoading"));
    EXPECT_EQ(tiles(*page), 3) << "the last alerts stay";
    // This wait also takes the world's clock, because the reads now carry a latency; the waits
    // after it go without, which is why the latency is set back to 0 first.
    ASSERT_TRUE(waitUntil(world.clock, 100, [&] { return !page->state().loading(); }, "the reload"));
    world.faulty->setLatency(HrCall::QueryRead, 0);

    // Nothing lifts this fault before the retry, which has to succeed: the last argument, 1,
    // limits it to a single read.
    world.faulty->failWith(HrCall::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "Le serveur a refusé la lecture"), false, 1);
    page->reload();
    ASSERT_TRUE(waitUntil([&] { return !page->state().loading(); }, "the failed load"));
    settlePosted();
    EXPECT_TRUE(visible(*page, "rhDashboardError"));
    EXPECT_FALSE(visible(*page, "rhStatEmployees"));
    // The failure replaces the indicators but not the alerts of the last good load.
    EXPECT_EQ(tiles(*page), 3);
    shoot(*page, "rh_dashboard_failed_fr_FR_1280", {{tr("rh_dashboard_load_failed"), tr("retry"), tr("rh_alerts")}, {"rhDashboardRetry"}, {}});
    click(visible(*page, "rhDashboardRetry"));
    // Testing the end of loading alone could pass on the failed state that is still there, so the
    // error must have gone as well.
    ASSERT_TRUE(waitUntil([&] { return !page->state().loading() && page->state().loadError().isEmpty(); }, "the retry"));
    settlePosted();
    EXPECT_TRUE(visible(*page, "rhStatEmployees"));
}

TEST_F(RhDashboardPageTest, AShopWithoutCompanyShowsTheBannerAloneAndItsExportDoesNothing) {
    Boutique alone = shop();
    // The shop is otherwise the usual one; an empty company map is what makes the page treat it as
    // having none.
    alone.entreprise = docdb::Map{};
    auto page = open(alone);
    showAt(*page, renders::phone);
    EXPECT_TRUE(visible(*page, "rhMissingEntrepriseBanner"));
    // findChild ignores visibility, so these two lines ask for more than hidden widgets: the add
    // button and the indicators must not exist.
    EXPECT_FALSE(page->findChild<QWidget*>("rhDashboardAdd"));
    EXPECT_FALSE(page->findChild<QWidget*>("rhDashboardStats"));
    EXPECT_TRUE(visible(*page, "rhDashboardOverflow")) << "the export, in the phone's bar menu";
    // Both actions are called directly on the page, so it is their own handling of the missing
    // company that is tested, not a disabled button.
    page->exportIso();
    page->printEtatSalaires();
    settlePosted();
    // Doing nothing includes saying nothing: no snack bar and no navigation.
    EXPECT_FALSE(page->snackBars()->isShowing());
    EXPECT_TRUE(nav.opened.isEmpty());
    shoot(*page, "rh_dashboard_no_company_fr_FR_390", {{tr("rh_no_entreprise_warning")}, {"rhMissingEntrepriseBanner"}, {}});
}

TEST_F(RhDashboardPageTest, AFailedExportSaysWhyInASnackBar) {
    employee("a1", "actif");
    auto page = open();
    showAt(*page, renders::desktop);
    // The fault is set once the page has loaded, so it strikes the export's own read and not the
    // dashboard's.
    world.faulty->failWith(HrCall::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    page->exportIso();
    ASSERT_TRUE(waitUntil([&] { return page->snackBars()->isShowing(); }, "the export's error"));
    EXPECT_FALSE(page->snackBars()->currentText().isEmpty());
}

TEST_F(RhDashboardPageTest, TheQuickActionPrintsTheMonthsPayrollStateAndTheExportHandsOverTheCsvFile) {
    auto printer = std::make_shared<RecordingPrintService>();
    // The print service is global. The test keeps its own pointer to the recorder so it can read
    // what was printed and shared.
    pdf::setPrintService(printer);
    employee("a1", "actif");
    auto page = open();
    showAt(*page, renders::desktop);
    click(visible(*page, "rhQuickPrint"));
    // Printing ends some time after the click, so the test waits for the recorder to receive a
    // document before looking at its bytes.
    ASSERT_TRUE(waitUntil([&] { return !printer->printed.empty(); }, "the payroll state printed"));
    // A PDF starts with this signature; the content isn't examined further.
    EXPECT_TRUE(printer->printed[0].bytes.startsWith("%PDF"));

    qobject_cast<QAbstractButton*>(visible(*page, "rhDashboardExport"))->click();
    ASSERT_TRUE(waitUntil([&] { return !printer->shared.empty(); }, "the indicators handed over"));
    // Shared files are pairs, with the name first and the content second.
    EXPECT_EQ(printer->shared[0].first, "indicateurs_rh_20260318.csv");
    const std::vector<QStringList> rows = readCsv(printer->shared[0].second).rows;
    // One header line and one line of figures, whatever the number of employees.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], RhStatsService::csvHeader.split(';'));
    // mid(1, 5) skips the first column and compares the next five: the company, the shop, then 1,
    // 1 and 0 for a single active employee. The whole line is printed on failure.
    EXPECT_EQ(rows[1].mid(1, 5), (QStringList{"E1", "B1", "1", "1", "0"})) << rows[1].join(';').toStdString();
    EXPECT_FALSE(page->snackBars()->isShowing());
    // Takes the recorder out of the global slot, so later tests don't print into it.
    pdf::setPrintService(nullptr);
}
