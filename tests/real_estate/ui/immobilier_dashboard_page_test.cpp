// The real-estate dashboard on screen: its three layouts by width, the module menu and its
// badges by right, the alerts in the preview, the sidebar and the pill, the revenue chart's scale
// and year switch, the buildings strip, a failed sweep, and a page closed during its load.
#include "immobilier_dashboard_ui_fixture.h"

#include "real_estate/immo_screens.h"
#include "real_estate/ui/immo_buildings_strip.h"
#include "real_estate/ui/immo_revenue_chart.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immobilier_dashboard_page.h"
#include "support/faulty_client.h"
#include "ui/badge_button.h"
#include "hr/ui/rh_dashboard_end_drawer.h"
#include "ui/snack_bar_area.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The late sweep's read refused, as the shared server may.
class DashPageSweepless : public docdb::FaultyClient {
public:
    // The clock goes to the base and is also kept here, because the delay in getQuery waits on it:
    // the refusal comes when the test's clock moves, not after real time.
    DashPageSweepless(std::shared_ptr<docdb::Client> inner, platform::Clock& clock) : FaultyClient(std::move(inner), clock), clock_(clock) {}
    // Picks out one shape of query, a filter on date_prevue with the operator Lt, and refuses it
    // while refuse is set. Whatever else the page reads goes on to FaultyClient and is answered
    // from the wrapped client, so a load fails in this one read. As a coroutine, it hands the
    // refusal to the caller at its co_await.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        for (const docdb::Filter& f : query.filters)
            if (refuse && f.field == QLatin1String("date_prevue") && f.op == docdb::Filter::Op::Lt) {
                // The wait applies to a refused read alone. At 0 the error is thrown without
                // touching the clock; at 500 the read stays pending until the test advances the
                // clock past that point.
                if (delayMs > 0) {
                    auto wait = platform::sleepFor(delayMs, clock_);
                    co_await wait;
                }
                // The page shows this message word for word in its snack bar, and the
                // failing-sweep test compares the whole text, so both must change together.
                throw docdb::Error("permission-denied", "Lecture des échéances refusée");
            }
        auto inner = FaultyClient::getQuery(std::move(query), source);
        co_return co_await inner;
    }
    // Refusing is the starting state, so a page built on this client fails its first load; a test
    // clears the flag to let the same client answer a refresh.
    bool refuse = true;
    int delayMs = 0;

private:
    platform::Clock& clock_;
};

class ImmobilierDashboardPageTest : public ImmobilierDashboardUiFixture {
protected:
    // Comes back once the figures and the chart have stopped loading. The buildings strip has its
    // own load, which is not waited for here, so a test that looks at building cards must also
    // wait for buildings()->shown(). The page is not shown yet: the caller picks the size, and
    // with it the layout. A timeout is recorded as a failure but the page is still returned.
    std::unique_ptr<ImmobilierDashboardPage> open(std::optional<ImmoUiSources> with = std::nullopt) {
        auto page = std::make_unique<ImmobilierDashboardPage>(with ? *with : uiSources(), shop(), nav);
        EXPECT_TRUE(waitUntil([&] { return !page->state().loadingStats() && !page->state().loadingChart(); }, "the dashboard's load"));
        return page;
    }
    // A building of four units, three let, a house, a late rent, a payment due soon and a lease
    // ending in a week; income in January and March.
    void someShop() {
        bien("imm1", "Immeuble", "Vacant");
        // The copy of the building that each unit carries under "immeuble". It ties u1 to u4 to
        // imm1, and three of the four are let, hence "3 / 4" and 75 % on the card. The house m1
        // carries no such copy and stays out of that count.
        const docdb::Map tour{{"id", "imm1"}, {"nom", "imm1"}};
        for (int i = 1; i <= 4; ++i) bien("u" + QString::number(i), "Appartement", i <= 3 ? "Occupé" : "Vacant", tour);
        bien("m1", "Maison", "Vacant");
        transaction("r1", "En Retard", 250000, at(2025, 2, 1), std::nullopt, "Diallo");
        transaction("soon", "En Attente", 250000, world.clock.now().addDays(3));
        // The two paid rents have a payment date as well as a due date, both in the same month,
        // while the late and the coming ones have none.
        transaction("p1", "Payé", 1500000, at(2025, 3, 1), at(2025, 3, 2, 9));
        transaction("p0", "Payé", 500000, at(2025, 1, 1), at(2025, 1, 3, 9));
        lease("c1", world.clock.now().addDays(6));
    }
    // Gives the texts of the labels with this object name that would show with the page, leaving
    // out those inside a hidden part, such as the pane of another layout.
    static QStringList texts(QWidget& page, const QString& name) {
        QStringList out;
        for (auto* l : page.findChildren<QLabel*>(name))
            if (l->isVisibleTo(&page)) out << l->text();
        return out;
    }
};

// The widths stand on both sides of the two limits: 599 is mobile, 600 and 979 are medium, 980 is
// wide. Moving a limit by one pixel fails here. With two languages that makes eight pages and
// eight pictures.
TEST_F(ImmobilierDashboardPageTest, EachWidthHasItsBarColumnOrTwoPanesInBothLanguages) {
    someShop();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the page is built, so its texts are made in this language. The setting is
        // global and outlives the test body; the fixture's TearDown puts the fallback back.
        AppTranslations::setLocale(locale);
        for (const int width : {599, 600, 979, 980}) {
            auto page = open();
            showAt(*page, QSize(width, 1000));
            // open() does not wait for the strip, and the picture below must hold a building card
            // and its occupancy line.
            waitOrFail([&] { return page->buildings()->shown().has_value(); }, "the buildings");
            settlePosted();
            const bool mobile = width < 600, wide = width >= 980;
            EXPECT_EQ(page->layout(), mobile ? ImmobilierDashboardPage::Layout::mobile
                                             : wide ? ImmobilierDashboardPage::Layout::wide : ImmobilierDashboardPage::Layout::medium);
            EXPECT_EQ(visible(*page, "immoSubNav") != nullptr, mobile) << width;
            EXPECT_EQ(visible(*page, "immoQuickAccess") != nullptr, mobile) << width;
            // Both names are added up: 0 in the mobile layout, where the sub-navigation takes
            // over, and 2 in the others.
            EXPECT_EQ(countVisible(*page, "immoNavActionBiens") + countVisible(*page, "immoNavActionCalendrier"), mobile ? 0 : 2) << width;
            EXPECT_EQ(visible(*page, "immoAlertsSidebar") != nullptr, wide) << width;
            EXPECT_EQ(visible(*page, "immoAlertsPreview") != nullptr, !wide) << width;
            QWidget* first = visible(*page, "immoStatRevenus");
            QWidget* third = visible(*page, "immoStatVacantes");
            ASSERT_TRUE(first && third);
            // The positions are brought into the page's coordinates, since y() alone is relative
            // to a parent and the cards need not share one. An equal y means the first and third
            // cards stand in one row; a larger y3 means the third has moved to a lower one.
            const int y1 = first->mapTo(page.get(), QPoint()).y(), y3 = third->mapTo(page.get(), QPoint()).y();
            if (mobile) EXPECT_GT(y3, y1);
            else EXPECT_EQ(y3, y1);
            const bool fr = locale == AppTranslations::fallbackLocale;
            // Texts the picture must hold. For the unpaid card, section() keeps what comes before
            // the first " (" of the translation, so a tail in brackets is not asked for.
            QStringList want{tr("immo_dashboard_title"), tr("immo_dashboard_subtitle"), tr("immo_card_revenus"), tr("immo_card_occupation"),
                             tr("immo_card_vacantes"), tr("immo_card_impayes").section(" (", 0, 0), fr ? "Revenus 2025" : "Income 2025",
                             tr("immo_mes_biens"), "imm1", fr ? "3 / 4 appartements occupés" : "3 / 4 units occupied", tr("immo_alertes"),
                             tr("immo_alerte_retard_titre"), "Boutique Kaloum", tr("mar")};
            if (mobile) want << tr("immo_acces_rapide") << tr("immo_quick_paiements") << tr("immo_nav_locataires");
            else want << tr("immo_nav_paiements") << tr("immo_nav_calendrier");
            // The percentage is asked for below 980 only; at 980 the occupied count above is the
            // one checked.
            if (!wide) want << (fr ? "75 % occupés" : "75 % occupied");
            // Language and width are both part of the name, so the eight pictures do not overwrite
            // one another.
            shoot(*page, QStringLiteral("immo_dashboard_%1_%2").arg(locale).arg(width),
                  {want, {"immoRevenueChart", "immoBuildingCard", "immoOccupationGauge", "immoDashboardMenu", "immoDashboardRefresh",
                          "immoDashboardAlerts", "immoDashboardInvoiceSettings"},
                   {}});
        }
    }
}

// Three leases ending in 10, 11 and 12 days and one payment due in 2 days make four alerts. The
// third menu item counts the leases alone and shows 3; the fifth shows all 4, like the alerts
// button.
TEST_F(ImmobilierDashboardPageTest, TheMenuCountsTheAlertsByKindAndATapClosesItThenOpensThePage) {
    for (int i = 0; i < 3; ++i) lease("c" + QString::number(i), world.clock.now().addDays(10 + i));
    transaction("soon", "En Attente", 1000, world.clock.now().addDays(2));
    auto page = open();
    showAt(*page, renders::desktop);
    click(visible(*page, "immoDashboardMenu"));
    RhDashboardEndDrawer* drawer = page->menu();
    ASSERT_TRUE(drawer);
    ASSERT_EQ(drawer->items().size(), 6u);
    QStringList badges;
    // A dash marks an item without a badge, so the comparison checks which items have one as well
    // as the numbers.
    for (const RhModuleMenuItem& item : drawer->items()) badges << (item.showsBadge() ? QString::number(*item.badge) : QStringLiteral("-"));
    EXPECT_EQ(badges, (QStringList{"-", "-", "3", "-", "4", "-"}));
    shoot(*page, "immo_dashboard_menu_fr_FR_1280",
          {{tr("immo_modules"), tr("immo_mod_biens"), tr("immo_mod_calendrier_sub"), "Boutique Kaloum"}, {"rhDashboardEndDrawer"}, {}});
    // Positions count from 0, so 2 is the item with the lease badge. By the time posted events are
    // settled the menu must be gone and exactly one route opened.
    drawer->activate(2);
    settlePosted();
    EXPECT_EQ(page->menu(), nullptr);
    EXPECT_EQ(nav.opened, QStringList{"immo_contrats"});
    EXPECT_EQ(page->alertsButton()->badgeText(), "4");
    // The invoice settings are a screen of their own, opened for the dashboard's shop.
    qobject_cast<QAbstractButton*>(visible(*page, "immoDashboardInvoiceSettings"))->click();
    settlePosted();
    // An assertion rather than an expectation, as back() on an empty list is undefined; the
    // arguments are likewise checked for null before they are read.
    ASSERT_EQ(nav.opened.size(), 2);
    EXPECT_EQ(nav.opened.back(), "immo_facture_settings");
    ASSERT_TRUE(nav.openings.back().argsOf<ImmoFactureSettingsScreen>());
    EXPECT_EQ(nav.openings.back().argsOf<ImmoFactureSettingsScreen>()->shop.id, "B1");
}

// The first sign-in holds one right, which opens none of the dashboard's entries. The menu still
// opens then, with an empty list and the refusal text, so the user learns why. The second sign-in
// holds one consultation right and must bring back its own entry and no other of those checked.
TEST_F(ImmobilierDashboardPageTest, WithoutAnyConsultationRightNothingLeadsAnywhereAndTheMenuSaysSo) {
    signInWith({"ajouterModifierEmployes"});
    AppTranslations::setLocale(AppTranslations::englishLocale);
    auto page = open();
    showAt(*page, renders::phone);
    EXPECT_FALSE(visible(*page, "immoSubNav"));
    EXPECT_FALSE(visible(*page, "immoQuickAccess"));
    EXPECT_FALSE(visible(*page, "immoDashboardAlerts"));
    EXPECT_FALSE(visible(*page, "immoDashboardInvoiceSettings"));
    ASSERT_TRUE(page->openMenu());
    EXPECT_TRUE(page->menu()->items().empty());
    shoot(*page, "immo_dashboard_menu_denied_en_US_390", {{tr("permission_denied"), tr("immo_modules")}, {"rhDrawerEmpty"}, {}});
    page->menu()->close();

    signInWith({"consulterBiensImmobiliers"});
    auto biens = open();
    // At 800 the layout is the medium one, which has these navigation actions; on a phone they
    // would be missing whatever the rights, and the checks below would prove nothing.
    showAt(*biens, QSize(800, 900));
    EXPECT_TRUE(visible(*biens, "immoNavActionBiens"));
    for (const char* name : {"immoNavActionAlertes", "immoNavActionCalendrier", "immoNavActionPaiements", "immoDashboardAlerts"})
        EXPECT_FALSE(visible(*biens, name)) << name;
}

// Ten late rents, due from 1 to 10 February, and three leases ending in 20 to 22 days make 13. The
// lists are cut to 5 or 12 tiles, but the pill and the button count the alerts before the cut.
TEST_F(ImmobilierDashboardPageTest, ThirteenAlertsShowFiveInThePreviewTwelveInTheSidebarAndThirteenInThePill) {
    for (int i = 0; i < 10; ++i) transaction("r" + QString::number(i), "En Retard", 1000, at(2025, 2, 1 + i));
    for (int i = 0; i < 3; ++i) lease("c" + QString::number(i), world.clock.now().addDays(20 + i));
    auto page = open();
    showAt(*page, QSize(700, 1000));
    EXPECT_EQ(countVisible(*page, "immoAlertTile"), 5);
    EXPECT_EQ(texts(*page, "immoHeroAlertPill"), QStringList{"13"});
    // The same page is resized, not rebuilt: going from 700 to 1280 must swap the preview for the
    // sidebar without leaving the preview's tiles visible, or the count would exceed 12.
    showAt(*page, QSize(1280, 1000));
    settlePosted();
    EXPECT_EQ(countVisible(*page, "immoAlertTile"), 12);
    EXPECT_EQ(texts(*page, "immoHeroAlertPill"), QStringList{"13"});
    EXPECT_EQ(page->alertsButton()->badgeText(), "13");

    // A late payment leads to the payments, a lease to the leases.
    page->openAlert(page->state().alerts().front());
    page->openAlert(page->state().alerts().back());
    // A type that is neither a payment nor a lease opens nothing: after three calls the navigator
    // still holds two routes. The first two calls also rest on the order of the alerts, late rents
    // in front and leases at the end.
    AlerteImmobiliere unknown;
    unknown.type = QStringLiteral("autre");
    page->openAlert(unknown);
    EXPECT_EQ(nav.opened, (QStringList{"immo_transactions", "immo_contrats"}));
}

TEST_F(ImmobilierDashboardPageTest, NoAlertShowsNoBadgeAndTheEmptyStates) {
    auto page = open();
    showAt(*page, QSize(700, 1000));
    // shown() gets a value even when the shop has no building. Having a value means the strip has
    // its answer, not that there is something to list.
    waitOrFail([&] { return page->buildings()->shown().has_value(); }, "the buildings");
    settlePosted();
    EXPECT_EQ(page->alertsButton()->badgeText(), "");
    EXPECT_FALSE(visible(*page, "immoHeroAlertPill"));
    shoot(*page, "immo_dashboard_empty_fr_FR_700",
          {{"Aucune alerte", "Tout est à jour pour le moment.", "Créer votre premier immeuble"}, {"immoBuildingsEmpty"}, {}});
    // Two ways lead to the same page with different filters: the empty strip asks for the
    // buildings alone, since it invites the user to create one, and the section's link asks for
    // everything.
    click(visible(*page, "immoBuildingsEmpty"));
    ASSERT_EQ(nav.openings.size(), 1u);
    const ImmoBiensPageArgs* args = nav.openings.back().routeArgs<ImmoBiensPageArgs>();
    ASSERT_TRUE(args);
    EXPECT_EQ(args->filtre, FiltreBiensType::immeubles);
    click(visible(*page, "immoSectionAction"));
    ASSERT_TRUE(nav.openings.back().routeArgs<ImmoBiensPageArgs>());
    EXPECT_EQ(nav.openings.back().routeArgs<ImmoBiensPageArgs>()->filtre, FiltreBiensType::tous);
}

TEST_F(ImmobilierDashboardPageTest, SevenBuildingsShowTheSixNewestAndACardOpensItsBuilding) {
    // The last argument is the day of creation in January, so imm7, made on the 7th, is the newest
    // and imm1 is the one left out of the six.
    for (int i = 1; i <= 7; ++i) bien("imm" + QString::number(i), "Immeuble", "Vacant", std::nullopt, i);
    auto page = open();
    showAt(*page, QSize(700, 1000));
    waitOrFail([&] { return page->buildings()->shown().has_value(); }, "the buildings");
    settlePosted();
    EXPECT_EQ(countVisible(*page, "immoBuildingCard"), 6);
    // value(0) gives an empty string when no label is found, so a missing card fails the
    // comparison instead of reading out of range. A building without units must read 0 %, although
    // there is nothing to divide by.
    EXPECT_EQ(texts(*page, "immoBuildingPercent").value(0), "0 % occupés");
    click(visible(*page, "immoBuildingCard"));
    ASSERT_FALSE(nav.openings.empty());
    const ImmoImmeublePageArgs* args = nav.openings.back().routeArgs<ImmoImmeublePageArgs>();
    ASSERT_TRUE(args);
    // The first visible card is that of imm7, which checks the order of the strip together with
    // the argument passed on.
    EXPECT_EQ(args->immeuble.id, "imm7");
    EXPECT_FALSE(args->ajouterAppartement);
}

TEST_F(ImmobilierDashboardPageTest, TheChartScalesToItsLargestMonthWithLinesEveryQuarter) {
    ImmoRevenueChart chart;
    chart.resize(600, 220);
    // The income by month, then the expected top of the axis and the gap between lines. The top is
    // 1.2 times the largest month and the gap a quarter of it: 500000 gives 600000 and 150000. The
    // 20 in May changes nothing, as the months are not added up. Without income the top is 1.0, so
    // the scale never falls to zero.
    struct Case {
        QMap<QString, qint64> months;
        qreal top;
        qreal step;
    };
    for (const Case& k : {Case{{}, 1.0, 0.25}, Case{{{"03", 1}}, 1.2, 0.3}, Case{{{"01", 500000}, {"05", 20}}, 600000, 150000}}) {
        chart.setRevenus(k.months);
        EXPECT_DOUBLE_EQ(chart.axisMax(), k.top);
        EXPECT_DOUBLE_EQ(chart.gridStep(), k.step);
        EXPECT_EQ(chart.values().size(), 12);
    }
    // Keys are two-digit months and positions start at 0, so "01" lands at 0 and "12" at 11.
    // Months without a key are filled with 0, which keeps twelve values for twelve labels.
    const QList<qreal> v = ImmoRevenueChart::monthValues({{"01", 5}, {"12", 7}});
    EXPECT_EQ(v.value(0), 5);
    EXPECT_EQ(v.value(6), 0) << "no \"07\": July at 0";
    EXPECT_EQ(v.value(11), 7);
    EXPECT_EQ(chart.monthLabels().size(), 12);
    EXPECT_EQ(chart.monthLabels().front(), tr("jan"));
}

TEST_F(ImmobilierDashboardPageTest, ChoosingAnotherYearShowsItsHeadingAtOnceAndTheSameYearDoesNothing) {
    // Paid on 3 June 2024, so it belongs to the year chosen later and must appear at position 5 of
    // the chart.
    transaction("p0", "Payé", 500000, at(2024, 6, 1), at(2024, 6, 3, 9));
    auto page = open();
    showAt(*page, QSize(700, 1000));
    auto* years = page->findChild<QComboBox*>("immoRevenueYear");
    ASSERT_TRUE(years);
    // Five years, from the clock's 2025 back to 2021, newest first: the position in the list is
    // 2025 minus the year.
    EXPECT_EQ(years->count(), 5);
    EXPECT_EQ(years->itemText(0), "2025");
    EXPECT_EQ(years->itemText(4), "2021");
    int changes = 0;
    QObject::connect(&page->state(), &ImmobilierDashboardState::changed, [&] { ++changes; });
    // activated is emitted by hand because QComboBox sends it for a user's choice and not when
    // code sets the index. Position 0 is the year already shown, so the state must not announce a
    // change.
    emit years->activated(0);
    EXPECT_EQ(changes, 0);
    emit years->activated(1);
    // Checked right after the signal, before events are processed: the year changes within the
    // call, and only the income comes later.
    EXPECT_EQ(page->state().selectedYear(), 2024);
    EXPECT_GE(changes, 1);
    waitOrFail([&] { return !page->state().loadingChart(); }, "2024's income");
    settlePosted();
    EXPECT_EQ(texts(*page, "immoSectionTitle").value(0), "Revenus 2024");
    EXPECT_EQ(page->chart()->values().value(5), 500000);
}

TEST_F(ImmobilierDashboardPageTest, AFailingSweepLeavesNoFiguresAndSaysWhyThenARefreshFillsEverything) {
    transaction("r1", "En Retard", 250000, at(2025, 2, 1));
    // Held by the test as well as by the database below, so that the refusal can be lifted while
    // the page is alive.
    auto failing = std::make_shared<DashPageSweepless>(world.local, world.clock);
    ImmoUiSources s = uiSources();
    s.immo.db = docdb::Database(failing);
    // Built directly because open() expects both the figures and the chart to finish, whereas this
    // test waits for the end of the failed figures alone.
    auto page = std::make_unique<ImmobilierDashboardPage>(s, shop(), nav);
    showAt(*page, QSize(700, 1000));
    waitOrFail([&] { return !page->state().loadingStats(); }, "the failed load");
    settlePosted();
    // After a failure the cards are absent rather than filled with zeros, which would pass for
    // real figures.
    EXPECT_FALSE(visible(*page, "immoStatRevenus"));
    EXPECT_TRUE(visible(*page, "immoAlertsEmpty"));
    EXPECT_EQ(page->snackBars()->currentText(), "Lecture des échéances refusée");
    failing->refuse = false;
    click(visible(*page, "immoDashboardRefresh"));
    // Waits for a value in stats() and not just for the end of loading, because the failed load
    // also ended, but without a value.
    waitOrFail([&] { return page->state().stats().has_value() && !page->state().loadingAlerts(); }, "the refresh");
    settlePosted();
    EXPECT_TRUE(visible(*page, "immoStatRevenus"));
    EXPECT_EQ(countVisible(*page, "immoAlertTile"), 1);
}

// The late sweep hangs on the clock for 500 ms. The page is deleted while it waits, then the clock
// is moved 2000 ms, well past the refusal. What the load does at that point must not reach the
// deleted page, a toast or a dialog.
TEST_F(ImmobilierDashboardPageTest, ClosingDuringALoadShowsNothingAfterwards) {
    auto failing = std::make_shared<DashPageSweepless>(world.local, world.clock);
    failing->delayMs = 500;
    ImmoUiSources s = uiSources();
    s.immo.db = docdb::Database(failing);
    QWidget host;
    showAt(host, QSize(700, 1000));
    // The host owns the page as its child; deleting the page by hand takes it off the host's list,
    // so it is not destroyed twice.
    auto* page = new ImmobilierDashboardPage(s, shop(), nav, &host);
    page->resize(700, 1000);
    page->show();
    settlePosted();
    delete page;
    world.clock.advance(2000);
    settlePosted();
    EXPECT_TRUE(toasts.visible().isEmpty());
    EXPECT_FALSE(ModalOverlay::closeTop()) << "no dialog";
}

}  // namespace
