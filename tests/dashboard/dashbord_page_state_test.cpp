/*
 * Drives the dashboard's state object without its page: the shop it opens on, how figures load,
 * refresh and are dropped when the shop changes, what the user's rights withhold, and the layout
 * picked for a window width. A test stores shops, orders and expenses through the fixture, then
 * takes a loaded state from started(). Where it must act before or during the loads, it builds the
 * state itself and calls start(). Time is world.clock, advanced by hand, so cache ages, midnight
 * and database delays are reached without real waiting.
 */
#include "dashboard/dashboard_layout.h"
#include "dashboard_fixture.h"
#include "foundation/app_translations.h"
#include "shell/shell_routes.h"
#include "support/wait_until.h"

#include <QSignalSpy>

using namespace dashboard_fixture;

// A favourite counts only if it is among the stored shops: B is kept, while no favourite, or Z
// which is not in the list, falls back on A, the first one stored.
TEST_F(DashboardTest, TheFavouriteIsChosenOnlyAmongTheLocalShops) {
    const Boutique a = shop("A"), b = shop("B"), foreign = shop("Z");
    struct Case {
        std::optional<Boutique> favourite;
        QString chosen;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, "A"}, {b, "B"}, {foreign, "A"}}) {
        // The cases share one store, so a favourite left by an earlier case must not decide this
        // one.
        world.kv().remove(LocalKeys::favoris);
        keepShops({a, b}, c.favourite);
        auto s = started();
        ASSERT_TRUE(s->boutique());
        EXPECT_EQ(s->boutique()->id, c.chosen) << (c.favourite ? c.favourite->id.toStdString() : "none");
        EXPECT_EQ(s->boutiques().size(), 2u);
    }
}

TEST_F(DashboardTest, TheShopPickedOnTheDashboardIsTheDevicesShopInUse) {
    const Boutique a = shop("A"), b = shop("B");
    keepShops({a, b}, a);
    auto s = started();
    ASSERT_EQ(s->boutique()->id, "A");
    await(s->selectShop("B"));
    EXPECT_EQ(s->boutique()->id, "B");
    const std::optional<Boutique> inUse = LocalSession::getFavorisStore(world.kv());
    ASSERT_TRUE(inUse) << "the screens opened next ask for no shop and work in this one";
    EXPECT_EQ(inUse->id, "B");
    // A second state over the same store stands for the next opening: it finds B, although
    // keepShops had stored A as the favourite.
    EXPECT_EQ(started()->boutique()->id, "B") << "the dashboard opens on it again";
    await(s->selectShop("Z"));
    EXPECT_EQ(LocalSession::getFavorisStore(world.kv())->id, "B") << "a shop not offered changes nothing";
}

// A shop made on the shops page reached from the drawer: the picker offers it without leaving
// the dashboard, and the one in use stays.
TEST_F(DashboardTest, AShopMadeElsewhereIsOfferedAtOnceAndTheChosenOneStays) {
    const Boutique a = shop("A"), b = shop("B");
    keepShops({a}, a);
    auto s = started();
    ASSERT_EQ(s->boutiques().size(), 1u);
    // Attached after the start, so only the change made by the next keepShops is counted.
    QSignalSpy offered(s.get(), &DashbordPageState::shopsChanged);
    // B is stored ahead of A, so staying on A cannot come from its place in the list.
    keepShops({b, a}, a);
    ASSERT_EQ(s->boutiques().size(), 2u);
    EXPECT_GE(offered.count(), 1);
    EXPECT_EQ(s->boutique()->id, "A");
}

TEST_F(DashboardTest, WithoutAShopNothingIsLoadedAndTheFiguresAreEmpty) {
    auto s = started();
    EXPECT_FALSE(s->boutique());
    EXPECT_TRUE(s->boutiques().empty());
    EXPECT_FALSE(s->summary()) << "nothing loaded";
    EXPECT_FALSE(s->week());
    EXPECT_FALSE(s->year());
    EXPECT_FALSE(s->loadingSummary() || s->loadingWeek() || s->loadingYear());
    EXPECT_TRUE(display->asked.empty()) << "no customer display without a shop";
    // With no shop in use the title keeps its separator and ends in an empty name.
    EXPECT_EQ(s->title(), AppTranslations::tr("dashboard_title").toUpper() + ": ");
}

TEST_F(DashboardTest, ARefreshWithinThirtySecondsShowsTheCachedSummaryWithoutASpinner) {
    const Boutique b = shop("B1");
    keepShops({b});
    order("o1", b, world.clock.now());
    auto s = started();
    EXPECT_EQ(s->summary()->total, 1);
    EXPECT_EQ(s->week()->size(), 7u);
    EXPECT_EQ(s->year()->size(), 12u);

    order("o2", b, world.clock.now());
    world.clock.advance(10'000);
    bool spinner = false;
    // loadingSummary() is false again once a refresh has ended, so a spinner is caught by looking
    // at each figuresChanged and remembering any true.
    QObject::connect(s.get(), &DashbordPageState::figuresChanged, [&] { spinner = spinner || s->loadingSummary(); });
    await(s->refresh());
    EXPECT_FALSE(spinner);
    EXPECT_EQ(s->summary()->total, 1) << "from the cache";
    EXPECT_EQ(s->week()->at(Dates::dayKey(world.clock.now().date())), 2) << "the charts are read again";

    // 10,000 + 20,000 ms makes exactly 30 seconds since the first load, and the summary is read
    // again. The refresh at 10 seconds did not renew the cache's age, or it would be only 20
    // seconds old here.
    world.clock.advance(20'000);
    await(s->refresh());
    EXPECT_TRUE(spinner);
    EXPECT_EQ(s->summary()->total, 2);
}

TEST_F(DashboardTest, ARefreshAfterMidnightShowsTheNewDay) {
    const Boutique b = shop("B1");
    keepShops({b});
    order("late", b, world.clock.now());
    auto s = started();
    EXPECT_EQ(s->summary()->total, 1);
    // Moves to 00:05 the next day, whatever the hour now: from 10:00 that is 14 h 5 min, or
    // 50,700,000 ms.
    world.clock.advance(world.clock.now().msecsTo(QDateTime(world.clock.now().date().addDays(1), QTime(0, 5))));
    order("early", b, world.clock.now(), {{"montant_payer", 700}});
    await(s->refresh());
    // Both days hold one order, so this count alone cannot tell them apart; the amount of 700 on
    // the next line does.
    EXPECT_EQ(s->summary()->total, 1);
    EXPECT_EQ(s->summary()->totalVentes, 700) << "the day of the refresh, not of the page's creation";
}

class DashboardSlowTest : public DashboardTest {
protected:
    DashboardSlowTest() : DashboardTest(true) {}
    // A delay applies to requests made after the call. Those already waiting keep theirs, which
    // lets one shop's answers be overtaken by another's.
    void slow(int ms) {
        using F = docdb::FaultyClient::Kind;
        for (F k : {F::QueryRead, F::Aggregate}) world.faulty->setLatency(k, ms);
    }
};

TEST_F(DashboardSlowTest, ChangingTheShopReloadsItsFiguresAndDropsTheEarlierShopsLateResults) {
    const Boutique a = shop("A"), b = shop("B");
    keepShops({a, b});
    order("a1", a, world.clock.now());
    order("b1", b, world.clock.now());
    order("b2", b, world.clock.now());
    slow(5000);
    // Built by hand because started() returns with the figures loaded, and here the shop must
    // change while A's reads are still waiting.
    auto s = std::make_unique<DashbordPageState>(nav, sources());
    s->start();  // A's loads wait on the database
    EXPECT_TRUE(s->loadingSummary());
    slow(100);
    // Not awaited, since B's reads need the clock to move, which happens on the next line.
    runInBackground(s->selectShop("B"));
    world.clock.advance(100);
    spin([&] { return s->summary().has_value() && s->year().has_value(); });
    ASSERT_EQ(s->boutique()->id, "B");
    // A has one order and B two, so the total tells whose figures are shown.
    EXPECT_EQ(s->summary()->total, 2);
    // 60 steps of 100 ms pass 6,000 ms, beyond the 5,000 ms A's reads were given.
    for (int i = 0; i < 60; ++i) world.clock.advance(100);  // A's answers come last
    settleFor(100);
    EXPECT_EQ(s->summary()->total, 2) << "the first shop's late summary is dropped";
    EXPECT_EQ(s->week()->at(Dates::dayKey(world.clock.now().date())), 2);
}

TEST_F(DashboardTest, AUserWithoutTheSalesRightSeesNoSalesButTheCharts) {
    const Boutique b = shop("B1");
    keepShops({b});
    session.setUser(makeUser("U2", "Binta", QStringLiteral("RoleSansVentes")));
    auto s = started();
    EXPECT_FALSE(s->maySeeSales());
    EXPECT_FALSE(s->mayViewExpenses());
    EXPECT_EQ(s->week()->size(), 7u);
    s->openExpenses();
    EXPECT_TRUE(nav.pushes.empty()) << "no expenses without the right";
    // The two actions differ: openExpenses pushes nothing without its right, while openSales still
    // opens the orders route for this user.
    s->openSales();
    ASSERT_EQ(nav.pushes.size(), 1u);
    EXPECT_EQ(nav.pushes[0].first, ModuleRoutes::commandes);
    EXPECT_EQ(nav.pushes[0].second.value(ModuleArgs::proFormat), Value(false));
}

TEST_F(DashboardTest, TheExpenseFigureFollowsTheDaysExpensesLive) {
    const Boutique b = shop("B1");
    keepShops({b});
    auto s = started();
    DashboardExpenseFigure& e = s->expenses();
    // The total has no value until the listener first answers; then a day without expenses gives
    // 0.
    spin([&] { return e.total().has_value(); });
    EXPECT_EQ(e.total(), 0);
    const int starts = e.listenerStarts();
    movement("rent", b, 5000, true);
    spin([&] { return e.total() == 5000; });
    EXPECT_EQ(e.total(), 5000);
    movement("entry", b, 9000, false);
    movement("other", shop("X"), 700, true);
    // The total must stay as it is, so there is no change to wait for; a short pause gives a wrong
    // update time to arrive.
    settleFor(100);
    EXPECT_EQ(e.total(), 5000) << "a cash entry brings money in";
    await(world.db().collection("depenses").doc("rent").update({{"annulee", true}}));
    spin([&] { return e.total() == 0; });
    EXPECT_EQ(e.total(), 0) << "a cancelled expense is no longer money out";
    await(s->refresh());
    EXPECT_EQ(e.listenerStarts(), starts) << "one listener per shop and day";
}

TEST_F(DashboardTest, TheCustomerDisplayIsAskedForAtLaunchAndItsFailureTold) {
    const Boutique b = shop("B1");
    keepShops({b});
    display->answer = CustomerDisplayOpenResult::failed;
    auto s = std::make_unique<DashbordPageState>(nav, sources());
    // The spy has to be in place before start(), which asks for the display; a failure told
    // earlier would be missed.
    QSignalSpy failed(s.get(), &DashbordPageState::customerDisplayFailed);
    s->start();
    spin([&] { return failed.count() > 0; });
    EXPECT_EQ(failed.count(), 1);
    ASSERT_EQ(display->asked.size(), 1u);
    EXPECT_EQ(display->asked[0], "B1");
}

TEST(DashboardLayout, ByWindowWidth) {
    struct Case {
        double width;
        DeviceType device;
        bool sidebar, bottomBar, monthChart, stacked;
        int monthHeight, title;
    };
    // 768 and 700 are both tablets but only 768 has the bottom bar, so the bar follows the width
    // and not the device alone.
    const std::vector<Case> cases{
        {1280, DeviceType::desktop, true, true, true, false, 0, 20},
        {1100, DeviceType::desktop, true, true, true, false, 0, 20},
        {800, DeviceType::tablet, false, true, true, false, 220, 20},
        {768, DeviceType::tablet, false, true, true, false, 220, 20},
        {700, DeviceType::tablet, false, false, true, false, 220, 20},
        {390, DeviceType::mobile, false, false, false, true, 0, 17},
    };
    for (const Case& c : cases) {
        const DashboardLayout l = DashboardLayout::forWidth(c.width);
        EXPECT_EQ(l.device, c.device) << c.width;
        EXPECT_EQ(l.sidebar, c.sidebar) << c.width;
        // The menu button stands in for the sidebar: exactly one of the two is present at each
        // width.
        EXPECT_EQ(l.menuButton, !c.sidebar) << c.width;
        EXPECT_EQ(l.bottomBar, c.bottomBar) << c.width;
        EXPECT_EQ(l.monthChart, c.monthChart) << c.width;
        EXPECT_EQ(l.stacked, c.stacked) << c.width;
        EXPECT_EQ(l.monthChartHeight, c.monthHeight) << c.width;
        EXPECT_EQ(l.titleSize, c.title) << c.width;
        EXPECT_EQ(l.scrolls, c.device != DeviceType::desktop) << c.width;
    }
}
