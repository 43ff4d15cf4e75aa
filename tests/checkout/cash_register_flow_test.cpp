/*
 * Checks when selling may start: the flow looks for today's cash session, asks for an opening or
 * closing sheet where one is needed, and then navigates to the sale page. A presenter records the
 * sheets it is asked to show and a navigator records the steps, so the tests compare those lists
 * with the session documents and the copy kept on the device. Shops that do not manage their cash
 * take the same way without a sheet. The last test puts the shop picker in front of the real
 * sessions.
 */
#include "checkout_world.h"
#include "session/local_session.h"
#include "shell/shop_selection.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using Mode = CashRegisterFlow::Mode;
using PriorOrderCashTarget = CashRegisterFlow::PriorOrderCashTarget;
using docdb::Map;
using docdb::Value;

namespace {

class CashRegisterFlowTest : public ::testing::Test, public CheckoutWorld {
protected:
    PageNavigator nav;
    // The page closes at once, so that navigateToHome completes.
    void go(const Boutique& b, CashRegisterFlow::Options o = {}) {
        nav.keepsPages = false;
        await(flow->navigateToHome(nav, b, o));
    }
    // Writes only the copy kept on the device, for the day given; no session document is stored
    // behind it.
    void mirrorOf(const Boutique& b, int day, qint64 initial) {
        Caisse::updateLocalStorage(till(), "mirrored", day, b, initial, QStringLiteral("t0"));
    }
};

TEST_F(CashRegisterFlowTest, TodaysOpenSessionRefreshesTheMirrorAndNavigatesWithoutASheet) {
    const Boutique b = shop();
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(b, 750, till())));
    settle();
    // The session was opened with 750, so reading 750 afterwards shows that the figure came from
    // the session and replaced the 1 written here.
    world.kv().write(LocalKeys::caisseInitial, 1);  // stale figure on the device
    go(b);
    EXPECT_TRUE(presenter->sheets.empty());
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].kind, "push");
    EXPECT_EQ(nav.steps[0].route, ModuleRoutes::boutiqueSale);
    EXPECT_EQ(world.kv().read(LocalKeys::caisseInitial), Value(750));
}

// A copy left over from the day before must not let anyone sell today. The sheet is answered with
// 50000, and that amount, not the old 300, starts today's session.
TEST_F(CashRegisterFlowTest, YesterdaysMirrorCountsAsNoSessionAndAsksForTheOpening) {
    const Boutique b = shop();
    mirrorOf(b, Dates::dateKey(world.clock.now().date().addDays(-1), Dates::KeyKind::Day), 300);
    presenter->openWith = 50000;
    go(b);
    ASSERT_EQ(presenter->sheets.size(), 1u);
    EXPECT_EQ(presenter->sheets[0].mode, Mode::Open);
    EXPECT_FALSE(presenter->sheets[0].dismissible);
    settle();
    EXPECT_EQ(session(todaysId()).value("initialAmount"), Value(50000));
    EXPECT_EQ(nav.steps.size(), 1u);
}

// The presenter has no opening amount set, so each sheet counts as closed without an answer.
// Navigation, ensureOpen and guardSale each ask once, which makes three sheets, and none of them
// lets the sale go on.
TEST_F(CashRegisterFlowTest, ClosingTheOpeningSheetStopsEveryWayIn) {
    const Boutique b = shop();
    go(b);
    EXPECT_TRUE(nav.steps.empty());
    EXPECT_FALSE(await(flow->ensureOpen(b)));
    EXPECT_FALSE(await(flow->guardSale(b)));
    EXPECT_EQ(presenter->sheets.size(), 3u);
    EXPECT_FALSE(Caisse::haveOpenCashRegister("B1", till()));
}

// The second argument marks the sale as a pro forma, which passes although no session is open.
TEST_F(CashRegisterFlowTest, AProFormaNeverAsksForASession) {
    EXPECT_TRUE(await(flow->guardSale(shop(), true)));
    EXPECT_TRUE(presenter->sheets.empty());
}

// guardSale only lets the sale through, while navigating also opens a session silently with 0.
// Asking to close answers true without showing a sheet.
TEST_F(CashRegisterFlowTest, AShopWithoutCashManagementIsNeverShownASheet) {
    const Boutique b = shop("B2", false);
    EXPECT_TRUE(await(flow->guardSale(b)));
    settle();
    EXPECT_FALSE(Caisse::haveOpenCashRegister("B2", till()));  // guardSale opens nothing
    EXPECT_FALSE(await(Caisse::find(todaysId("B2"), till()).get()).exists());

    go(b);
    settle();
    EXPECT_EQ(session(todaysId("B2")).value("initialAmount"), Value(0));
    EXPECT_EQ(nav.steps.size(), 1u);
    EXPECT_TRUE(await(flow->show(b, Mode::Close)));
    EXPECT_TRUE(presenter->sheets.empty());
}

TEST_F(CashRegisterFlowTest, AShopWithoutCashManagementGoesOnWhenTheSilentOpeningFails) {
    world.kv().remove(LocalKeys::user);  // no user: the opening answers no id
    const Boutique b = shop("B2", false);
    EXPECT_TRUE(await(flow->ensureOpen(b)));
    go(b);
    EXPECT_EQ(nav.steps.size(), 1u);
    EXPECT_TRUE(presenter->sheets.empty());
}

// Auto picks the sheet from the state of the till: Open while there is no session, Close once
// there is one. Only the closing sheet may be dismissed, and leaving either without an answer
// gives false.
TEST_F(CashRegisterFlowTest, AutoShowsTheCloseSheetOnlyOverAnOpenSession) {
    const Boutique b = shop();
    EXPECT_FALSE(await(flow->show(b, Mode::Auto)));
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(b, 0, till())));
    EXPECT_FALSE(await(flow->show(b, Mode::Auto)));  // dismissed: false
    ASSERT_EQ(presenter->sheets.size(), 2u);
    EXPECT_EQ(presenter->sheets[0].mode, Mode::Open);
    EXPECT_FALSE(presenter->sheets[0].dismissible);
    EXPECT_EQ(presenter->sheets[1].mode, Mode::Close);
    EXPECT_TRUE(presenter->sheets[1].dismissible);
}

TEST_F(CashRegisterFlowTest, TheSellingEntryGetsTheCallersValuesAndIsAwaitedUntilItCloses) {
    const Boutique b = shop();
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(b, 0, till())));
    CashRegisterFlow::Options o;
    o.commande = Map{{"id", "C1"}};
    o.remboursement = true;
    o.fromBottom = true;
    o.replaceAll = true;
    // Not awaited here: the navigator keeps its page in this test, so the task would wait until
    // nav.back() closes it.
    auto task = flow->navigateToHome(nav, b, o);
    ASSERT_TRUE(waitUntil([&] { return !nav.steps.empty(); }, "the way home"));
    ASSERT_EQ(nav.steps.size(), 1u);
    EXPECT_EQ(nav.steps[0].kind, "replaceAll");
    const Map& a = nav.steps[0].args;
    EXPECT_EQ(a.value(ModuleArgs::commande), Value(Map{{"id", "C1"}}));
    EXPECT_EQ(a.value(ModuleArgs::remboursement), Value(true));
    EXPECT_EQ(a.value(ModuleArgs::fromBottom), Value(true));
    // A value the caller left out is missing from the arguments, not passed on as an empty one.
    EXPECT_FALSE(a.contains(ModuleArgs::commandeBrouillon));
    EXPECT_EQ(ModuleArgs::shopOf(a)->id, "B1");
    // Gives the task a chance to finish too early, which the next check would catch.
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    nav.back();
    EXPECT_TRUE(waitUntil([&] { return task.isReady(); }, "the task to finish"));
}

// A dismissed question must stay distinct from either answer, hence the empty optional. The
// question shows the order's date in its display form, not the raw timestamp.
TEST_F(CashRegisterFlowTest, ThePriorDayQuestionDismissedAnswersNone) {
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_EQ(await(flow->askPriorOrderCashTarget("2026-01-13T18:30:00.000")), std::nullopt);
    presenter->answer = PriorOrderCashTarget::OrderDate;
    EXPECT_EQ(await(flow->askPriorOrderCashTarget("2026-01-13T18:30:00.000")), PriorOrderCashTarget::OrderDate);
    EXPECT_EQ(presenter->asked.value(0), Dates::dateFormat("2026-01-13T18:30:00.000"));
}

TEST_F(CashRegisterFlowTest, TheShellsCashQuestionsReadTheRealSessions) {
    const Boutique b = shop("B2", false);
    EXPECT_FALSE(flow->haveOpenCashRegister("B2"));
    flow->openDailyCashRegister(b, 0);
    // The shell's call returns nothing to await, so the session is polled for, up to 2000 ms on
    // the fake clock.
    ASSERT_TRUE(waitUntil(world.clock, 2000, [&] { return Caisse::haveOpenCashRegister("B2", till()); }, "the opened session"));
    EXPECT_TRUE(flow->haveOpenCashRegister("B2"));
}

// The shop picker over the real sessions: a shop that does not manage its cash is handed over
// before its silent session's document is written, and the next pick that day, finding the
// session open on the till, starts none.
TEST_F(CashRegisterFlowTest, ThePickerHandsTheShopOverBeforeItsSessionIsWrittenAndOpensItOnce) {
    // The shop is a favourite, so the picker has no reason to ask; being asked to show its sheet
    // fails the test.
    struct NoSheet : ShopSheetPresenter {
        void showShopSheet(const std::vector<Boutique>&, std::function<void(const Boutique&)>, std::function<void()>,
                           std::function<void()>) override {
            ADD_FAILURE() << "a favourite is handed over without asking";
        }
        void closeShopSheet() override {}
        bool shopSheetOpen() const override { return false; }
    } sheet;
    // Passes both calls on to the real flow and counts the openings, so the test can tell a second
    // opening from a session that was found. It keeps a reference, so the flow has to outlive it.
    struct Counting : CashSessionSeam {
        CashSessionSeam& real;
        int openings = 0;
        explicit Counting(CashSessionSeam& r) : real(r) {}
        bool haveOpenCashRegister(const QString& id) override { return real.haveOpenCashRegister(id); }
        void openDailyCashRegister(const Boutique& b, qint64 amount) override {
            ++openings;
            real.openDailyCashRegister(b, amount);
        }
    };
    // A till whose writes take their time.
    auto slow = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    // Only commits are slowed, by 300 ms, which leaves a gap between the handing over and the
    // stored document. The data underneath is still world.local, so the first till can look for
    // the document.
    slow->setLatency(docdb::FaultyClient::Kind::Commit, 300);
    const CashDevice slowTill = secondTill(slow, user, world.clock, world.guard());
    CashRegisterFlow slowFlow(slowTill, presenter);
    Counting cash(slowFlow);
    const Boutique b = shop("B2", false);
    LocalSession::setFavorisStore(TestWorld::kv(), b, true);
    QStringList handed;
    const auto pick = [&] {
        ShopSelection::showBoutiqueSelectWidget(&world.sessionServices(), sheet, &cash, [&](const ShopSelection::Pick& p) { handed << p.shop.id; });
    };
    pick();
    EXPECT_EQ(handed, QStringList{"B2"});
    EXPECT_EQ(cash.openings, 1);
    // The order is the point here: the shop is already in handed while its document does not exist
    // yet.
    EXPECT_FALSE(await(Caisse::find(todaysId("B2"), till()).get()).exists()) << "handed over before the session is written";
    // Several rounds are needed to get past the slowed commit.
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_EQ(session(todaysId("B2")).value("initialAmount"), Value(0));
    // The session is open on this till by now, so the shop is handed over a second time while the
    // count of openings stays at 1.
    pick();
    EXPECT_EQ(handed, (QStringList{"B2", "B2"}));
    EXPECT_EQ(cash.openings, 1) << "the same shop again that day starts nothing";
}

}  // namespace
