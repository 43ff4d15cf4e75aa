// The order screen's figures: the sums order by order, the cards of each kind of shop and mode,
// the window's cache, the cash balance and the strip's state over a live screen.
#include "order_management/order_stat_card.h"
#include "order_management/order_stats_cache.h"
#include "order_management/order_stats_service.h"
#include "order_management/order_stats_state.h"

#include "foundation/app_translations.h"
#include "order_management_fixture.h"
#include "foundation/query_list_model.h"
#include "orders/order_list_filter_state.h"

#include "platform/wait_latch.h"
#include "support/wait_until.h"

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

using Kind = OrderStatCard::Kind;

// Checks the order figures from the bottom up: the sum of single orders, the cards built from a
// sum, the cache that keeps sums for a while, and at last a whole page over a live store. In the
// screen tests a filter state and a till give a request, the request is computed into figures, and
// the page's strip shows them as cards. Time comes from a fake clock, so the tests decide when
// cached figures grow old. This helper hands over figures as a finished task: a QCoro task runs as
// soon as it is called, so the cache can answer without an event loop.
QCoro::Task<OrderStatsFigures> ready(OrderStatsFigures f) { co_return f; }

// One sum is used per rule, so that a wrong formula shows in its own figure and is not hidden by
// another order's amounts.
TEST(OrderStatsFiguresTest, EachOrderAddsItsOwnFormulas) {
    const platform::FakeClock clock;
    const Boutique b = shop("B1", {}, {{"commission", true}});
    const QDateTime at(QDate(2026, 1, 15), QTime(9, 0));
    // Paid 3,000 less a refund of 5,000 would be -2,000, which is held at 0. The order is still
    // counted, so an order that adds no money is not left out of the count.
    OrderStatsFigures f;
    // A refund after a defective return larger than what was paid adds nothing to the paid total.
    f.add("r", orderMap(b, "N1", at, {{"montant_payer", 3000}, {"paiements", Array{Map{{"montant", 5000}, {"retour_defectueux", true}}}}}),
          b, false, clock);
    EXPECT_EQ(f.paid, 0);
    EXPECT_EQ(f.invoiced, 0) << "the net total is never negative either";
    EXPECT_EQ(f.count, 1);

    // One that cannot be read as an order counts with its raw amounts.
    OrderStatsFigures raw;
    // The date is not a date, so the amounts are taken straight from the map. A number written as
    // text still counts: "2500" adds 2,500 to the paid total.
    raw.add("x", Map{{"date_commande", "hier"}, {"montant_payer", "2500"}, {"montant_total", 4000}, {"credit", 1500}, {"reduction", 100}},
            b, true, clock);
    // Here both totals are present and montant_ttc wins: 700 is added and not 4,000. The order
    // before had only montant_total, so the invoiced sum is 4,000 + 700 = 4,700.
    raw.add("y", Map{{"date_commande", "hier"}, {"montant_ttc", 700}, {"montant_total", 4000}}, b, true, clock);
    // The values follow the order of the struct's fields: count, paid, invoiced, credit and
    // discount come first, and the number of paid orders comes last. That last one is 1 because
    // "y" carries no paid amount. A field inserted in the middle of the struct would shift the
    // meaning of each list like this one.
    EXPECT_EQ(raw, (OrderStatsFigures{2, 2500, 4700, 1500, 100, 0, 0, 0, 1}));

    // A line's profit of 1,235 at a 10 % commission: 123.5, rounded half away from zero.
    const Map line{{"id", "l1"},
                   {"produit", Map{{"id", "P"}, {"nom", "Riz"}, {"prix_vente", 2235}, {"prix_achat", 1000}}},
                   {"quantite", 1},
                   {"conditionnement", Map{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", 2235}}}};
    OrderStatsFigures margin;
    // The profit is the sale price less the purchase price for a quantity of one: 2,235 - 1,000 =
    // 1,235. The rate is the one written on the order's own cashier.
    margin.add("m", orderMap(b, "N2", at, {{"lignes", Array{line}}, {"caissier", Map{{"id", "U1"}, {"commission", 10}}}}), b, true, clock);
    EXPECT_EQ(margin.profit, 1235);
    EXPECT_EQ(margin.cashierMargin, 124);
    OrderStatsFigures unread;
    // Same order, but the rate is a word. It must not stop the sum: only the margin is left at 0.
    unread.add("m", orderMap(b, "N2", at, {{"lignes", Array{line}}, {"caissier", Map{{"id", "U1"}, {"commission", "dix"}}}}), b, true, clock);
    EXPECT_EQ(unread.cashierMargin, 0) << "a commission that cannot be read adds nothing";
}

TEST(OrderStatCardTest, TheCardsOfEachKindOfShopAndMode) {
    // In field order: 3 orders, 9,000 paid, 12,000 invoiced, 3,000 of credit and 500 of discount.
    // Near the end stand a cash balance of -200 and 2 paid orders, which differ from the 3 listed
    // so that a card using the wrong count is noticed.
    const OrderStatsFigures f{3, 9000, 12000, 3000, 500, 4000, 400, -200, 2};
    // Fronts and backs are matched by position, so a row must give as many backs as kinds. An
    // empty back means that the card has nothing to turn over to.
    struct Case {
        const char* what;
        OrderStatCard::View view;
        std::vector<Kind> kinds;
        std::vector<std::optional<Kind>> backs;
    };
    const Boutique plain = shop("B1", {}, {{"commission", true}});
    // Starts from a view with both rights granted and then applies the row's change, so a row
    // states only what sets it apart. The changes take the view by reference; taken by value, they
    // would be lost and the row would test the ordinary shop.
    const auto v = [&](auto change) {
        OrderStatCard::View view{plain};
        view.voirSolde = view.voirBenefices = true;
        change(view);
        return view;
    };
    // The rows at index 0 and 1 are used again after the loop, so new rows belong at the end.
    // Pro-forma keeps both rights and still has no back at all, while an archive loses only the
    // cash balance and shows the discount even with a restaurant's cashier chosen.
    const std::vector<Case> cases = {
        {"an ordinary shop", v([](auto&) {}), {Kind::invoiced, Kind::paid, Kind::credit, Kind::discount},
         {Kind::cashBalance, Kind::profit, {}, {}}},
        {"a restaurant with a cashier chosen", v([](auto& w) { w.hospitality = w.caissierChosen = true; }),
         {Kind::invoiced, Kind::paid, Kind::credit, Kind::cashierMargin}, {Kind::cashBalance, Kind::profit, {}, {}}},
        {"a cargo agent", v([](auto& w) { w.cargo = true; }), {Kind::invoiced, Kind::paid, Kind::credit}, {Kind::cashBalance, {}, {}}},
        {"a dry cleaner", v([](auto& w) { w.pressing = true; }), {Kind::invoiced, Kind::paid, Kind::credit}, {Kind::cashBalance, {}, {}}},
        {"a user without the rights", v([](auto& w) { w.voirSolde = w.voirBenefices = false; w.caissierChosen = true; }),
         {Kind::invoiced, Kind::paid, Kind::credit, Kind::discount}, {{}, {}, {}, {}}},
        {"pro-forma", v([](auto& w) { w.proFormat = true; }), {Kind::invoiced, Kind::discount}, {{}, {}}},
        {"an archive of a restaurant", v([](auto& w) { w.archive = w.hospitality = w.caissierChosen = true; }),
         {Kind::invoiced, Kind::paid, Kind::credit, Kind::discount}, {{}, Kind::profit, {}, {}}},
    };
    for (const Case& c : cases) {
        const std::vector<OrderStatCard> cards = OrderStatCard::build(f, c.view);
        // Stops here on a wrong number of cards, because the loop below indexes the expected lists
        // with the cards' own positions.
        ASSERT_EQ(cards.size(), c.kinds.size()) << c.what;
        for (size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i].kind, c.kinds[i]) << c.what << " #" << i;
            // The back may be missing, so it is turned into an optional first. A missing back and
            // a back of the wrong kind then both fail as a plain comparison, with no null read.
            EXPECT_EQ(cards[i].back ? std::optional<Kind>(cards[i].back->kind) : std::nullopt, c.backs[i]) << c.what << " #" << i;
        }
    }
    // The restaurant with a cashier chosen: its credit card bears another title but still filters
    // on credit.
    const std::vector<OrderStatCard> restaurant = OrderStatCard::build(f, cases[1].view);
    EXPECT_EQ(restaurant[2].titre, AppTranslations::tr("amount_due"));
    EXPECT_EQ(restaurant[2].toggle, OrderStatCard::Toggle::creditOnly);
    EXPECT_EQ(restaurant[3].toggle, OrderStatCard::Toggle::none) << "the margin at the fourth place does not react";
    const std::vector<OrderStatCard> plainCards = OrderStatCard::build(f, cases[0].view);
    // The title counts the 2 paid orders, not the 3 listed ones.
    EXPECT_EQ(plainCards[1].titre, AppTranslations::tr("total_paid").replace("{count}", "2"));
    EXPECT_EQ(plainCards[0].back->amount, 0) << "a negative cash balance shows as 0";
    EXPECT_EQ(plainCards[3].toggle, OrderStatCard::Toggle::remiseOnly);
}

TEST(OrderStatsCacheTest, FreshForThirtySecondsOneComputationPerKeyAndDroppedPerShop) {
    platform::FakeClock clock;
    OrderStatsCache cache(clock);
    int computed = 0;
    std::vector<std::optional<OrderStatsFigures>> answers;
    // The running number doubles as the figures' count, so an answer tells which computation it
    // came from.
    const auto compute = [&] {
        ++computed;
        return ready(OrderStatsFigures{computed});
    };
    const auto done = [&](std::optional<OrderStatsFigures> f) { answers.push_back(f); };
    const QString key = OrderStatsCache::keyFor("B1", "all");
    // Nothing is waited for in this part: the computation ends within the call, so its answer is
    // already in the list when the next line runs.
    cache.request(key, compute, done);
    clock.advance(10000);
    cache.request(key, compute, done);
    EXPECT_EQ(computed, 1) << "10 s later the figures come from memory";
    // 10,000 + 21,000 ms makes 31 s since the first computation. The second request, answered from
    // memory, must not have renewed the entry's age, or this one would still find it fresh.
    clock.advance(21000);
    cache.request(key, compute, done);
    EXPECT_EQ(computed, 2) << "31 s after the first, read again";
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2]->count, 2);

    // While one runs, a second request for its key waits for the same answer.
    auto gate = std::make_shared<platform::WaitLatch>();
    int slow = 0;
    // Stays suspended until the gate fires, which keeps the computation running while the second
    // request arrives. Nothing captured is used after the wait.
    const auto waiting = [&]() -> QCoro::Task<OrderStatsFigures> {
        ++slow;
        co_await qCoro(gate.get(), &platform::WaitLatch::fired);
        co_return OrderStatsFigures{7};
    };
    const QString other = OrderStatsCache::keyFor("B1", "today");
    // Emptied so that positions 0 and 1 below are the answers of this key alone.
    answers.clear();
    cache.request(other, waiting, done);
    cache.request(other, waiting, done);
    EXPECT_TRUE(cache.computing(other));
    gate->finish(true);
    // Waits for two answers or more and then asserts exactly two, so a caller answered twice would
    // be noticed.
    ASSERT_TRUE(waitUntil([&] { return answers.size() >= 2; }, "both answers"));
    EXPECT_EQ(slow, 1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]->count, 7);
    EXPECT_EQ(answers[1]->count, 7);

    // A failure caches nothing; a drop takes only that shop's entries.
    const size_t asked = answers.size();
    cache.request(OrderStatsCache::keyFor("B1", "fails"), []() -> QCoro::Task<OrderStatsFigures> {
        throw std::runtime_error("read failed");
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and raised where the task is awaited; without this line it would leave the call
        // itself.
        co_return OrderStatsFigures{};
    }, done);
    ASSERT_TRUE(waitUntil([&] { return answers.size() > asked; }, "the failed computation's answer"));
    // The caller is still answered, with an empty optional, so a failed read does not leave it
    // waiting.
    EXPECT_FALSE(answers.back());
    EXPECT_FALSE(cache.fresh(OrderStatsCache::keyFor("B1", "fails")));
    // "B10" starts with "B1" on purpose: dropping a shop must compare the whole id, or this entry
    // would go as well.
    cache.put(OrderStatsCache::keyFor("B10", "all"), OrderStatsFigures{1});
    cache.dropShop("B1");
    // The clock has not moved since this entry was computed again, so its age cannot be the reason
    // it is gone. Only the drop explains it.
    EXPECT_FALSE(cache.fresh(key));
    EXPECT_FALSE(cache.fresh(other));
    EXPECT_TRUE(cache.fresh(OrderStatsCache::keyFor("B10", "all")));

    // Bounded: the oldest entries leave first.
    for (int i = 0; i < OrderStatsCache::maxEntries + 5; ++i) cache.put(OrderStatsCache::keyFor("B3", QString::number(i)), OrderStatsFigures{i});
    EXPECT_EQ(cache.size(), OrderStatsCache::maxEntries);
    EXPECT_FALSE(cache.fresh(OrderStatsCache::keyFor("B10", "all")));
    EXPECT_TRUE(cache.fresh(OrderStatsCache::keyFor("B3", QString::number(OrderStatsCache::maxEntries + 4))));
}

// Adds cash sessions and a direct way to the figures on top of the order screen's fixture, so that
// a test can check a sum without starting a page.
class OrderStatsScreenTest : public OrderScreenTest {
protected:
    Boutique b = shop("B1");
    // Stores a cash session opened at 8:00 on the given day. It has no transactions, so its
    // balance is its opening amount and the expected totals are plain sums of openings.
    void cashSession(const QString& id, const QString& user, const QDate& day, qint64 opening) {
        await(world.db().collection("caisses").doc(id).set(Map{{"boutique", Map{{"id", b.id}}},
                                                               {"utilisateur", Map{{"id", user}}},
                                                               {"date_only", Dates::dateTimeToInt(QDateTime(day, QTime(8, 0)))},
                                                               {"initialAmount", opening},
                                                               {"transactions", Array{}}}));
    }
    // Goes through the same two steps each time: the filters and the till make a request, and the
    // request is computed. It blocks until the result is there, so a till passed as a temporary
    // lives long enough.
    OrderStatsFigures figures(OrderListFilterState& filters, const CashDevice& device) {
        return await(OrderStatsService::compute(OrderStatsService::requestFor(filters, device), device.guard, world.clock));
    }
};

// Today's sessions hold 1,000 and 500, yesterday's holds 70. The amounts are chosen so that each
// total points to the sessions behind it: 1,500 is today for everyone, 500 is U2 today, and 1,570
// adds yesterday.
TEST_F(OrderStatsScreenTest, TheCashBalanceIsTheCashiersOwnAndTodaysWithoutAPeriod) {
    const QDate today = world.clock.now().date();
    cashSession("s1", "U1", today, 1000);
    cashSession("s2", "U2", today, 500);
    cashSession("s3", "U2", today.addDays(-1), 70);
    const Utilisateur cashier = makeUser("U2", "Kadi", RoleNames::caissier);
    const FixedSessionUserSource cashierSession(cashier);
    OrderListFilterState filters(b, world.db(), world.clock);
    EXPECT_EQ(figures(filters, worldTill(world, session)).cashTotal, 1500);
    EXPECT_EQ(figures(filters, worldTill(world, cashierSession)).cashTotal, 500) << "his own sessions only";
    filters.setPeriod(std::nullopt);
    EXPECT_EQ(figures(filters, worldTill(world, session)).cashTotal, 1500) << "every date listed: today's cash";
    // Both ends of the range count: 1,000 + 500 + 70.
    filters.setPeriod(OrderListFilterState::DayRange{today.addDays(-1), today});
    EXPECT_EQ(figures(filters, worldTill(world, session)).cashTotal, 1570);
    OrderListFilterState proforma(b, world.db(), world.clock, true);
    EXPECT_FALSE(OrderStatsService::requestFor(proforma, worldTill(world, session)).cashDays) << "pro-forma reads no cash";
}

TEST_F(OrderStatsScreenTest, TheFiguresAreThoseOfTheListedOrdersReadInPages) {
    const QDateTime now = world.clock.now();
    // Three orders more than a page holds, so a sum that stopped after the first page would fall
    // short. Each order is a second older than the one before, which gives them distinct dates.
    for (int i = 0; i < OrderStatsService::pageSize + 3; ++i)
        put(QStringLiteral("c%1").arg(i), orderMap(b, QStringLiteral("N%1").arg(i), now.addSecs(-i), {{"credit", i % 2 ? 100 : 0}}));
    // An order of another shop at the same time, which must not enter the count.
    put("other", orderMap(shop("B2"), "X", now));
    OrderListFilterState filters(b, world.db(), world.clock);
    EXPECT_EQ(figures(filters, worldTill(world, session)).count, OrderStatsService::pageSize + 3);
    filters.update([](OrderFilters& f) { f.credit = true; });
    const OrderStatsFigures credit = figures(filters, worldTill(world, session));
    // Odd positions carry the credit, and n orders numbered from 0 hold n / 2 of them, rounded
    // down: 13 orders would give 6. The sum is then 100 for each.
    EXPECT_EQ(credit.count, (OrderStatsService::pageSize + 3) / 2);
    EXPECT_EQ(credit.credit, 100 * qint64(credit.count));
}

TEST_F(OrderStatsScreenTest, TappingTheDiscountCardTwiceReturnsToTheFirstFiguresFromTheCache) {
    // The device's clock moves a millisecond a turn while the reads run: however slow the
    // machine, the 30 seconds the cache keeps the first figures never run out here.
    const auto spin = [this](const std::function<bool()>& done, const char* what) { return waitUntil(world.clock, 1, done, what); };
    // The shop's document has to be in the store before the page starts, because the four cards
    // are expected only once it has been read.
    putShop(b);
    const QDateTime now = world.clock.now();
    put("c1", orderMap(b, "N1", now.addSecs(-60), {{"reduction", 200}}));
    put("c2", orderMap(b, "N2", now.addSecs(-120)));
    auto state = std::make_unique<CommandePageState>(sources(), CommandePageArgs{b}, nav);
    state->start();
    // A reference into the page's state, so the state must outlive it.
    OrderStatsState& s = state->stats();
    ASSERT_TRUE(spin([&] { return !s.loading() && s.figures() && s.figures()->count == 2; }, "the first figures"));
    ASSERT_TRUE(spin([&] { return s.cards().size() == 4; }, "four cards")) << "an ordinary shop, once its document is read";
    // Copied, not referenced: the tap below replaces the figures, and the copy is what the second
    // tap is compared with.
    const OrderStatsFigures first = *s.figures();
    const QString firstKey = s.key();
    EXPECT_EQ(first.count, 2);
    // Position 3 is the discount card of an ordinary shop. Tapping it changes the page's filter,
    // which gives the strip another key and the list another query.
    s.tap(3);
    EXPECT_TRUE(state->filters().chosen().remise);
    ASSERT_TRUE(spin([&] { return !s.loading() && s.figures()->count == 1; }, "the discounted order's figures"));
    EXPECT_TRUE(s.cards()[3].active);
    // The list and the figures answer apart: either may come first.
    ASSERT_TRUE(spin([&] { return state->list().model()->rowCount() == 1; }, "the discounted order listed"));
    s.tap(3);
    // Checked straight after the tap, without turning the event loop: waiting here would also
    // accept figures that were read again.
    EXPECT_FALSE(s.loading()) << "the first figures are still in memory";
    EXPECT_EQ(s.key(), firstKey);
    EXPECT_EQ(*s.figures(), first);
    EXPECT_FALSE(s.cards()[3].active);
    EXPECT_TRUE(spin([&] { return state->list().model()->rowCount() == 2; }, "both orders listed again"));

    // A change the figures would hide drops the shop's figures: they are computed again.
    put("c3", orderMap(b, "N3", now.addSecs(-30)));
    state->refreshStats();
    // The new computation may already have finished when its page read and its sum on the worker
    // were quick: then it holds the new order, never the old figures.
    const std::optional<OrderStatsFigures> cached = stats->fresh(firstKey);
    EXPECT_TRUE(!cached || cached->count == 3) << "the figures from before the change are dropped";
    EXPECT_TRUE(spin([&] { return s.figures()->count == 3; }, "the figures with the new order"));
}

TEST_F(OrderStatsScreenTest, TheStripFollowsTheListedOrdersAsAnotherDeviceChangesThem) {
    // Fake time barely moves while the events run: the 30 seconds of the cache never run out here.
    const auto spin = [this](const std::function<bool()>& done) { return waitUntil(world.clock, 1, done, "the strip's figures"); };
    // A restaurant, so that the strip is checked for a kind of shop other than the ordinary one.
    const Boutique r = shop("R", "Restauration");
    putShop(r);
    const QDateTime now = world.clock.now();
    // A table's order of 75,000 as another till writes it: paid, or open with all of it due.
    const auto table = [&](const QString& n, int minutesAgo, qint64 paid) {
        return orderMap(r, n, now.addSecs(-60 * minutesAgo),
                        {{"restaurant", true}, {"montant_total", 75000}, {"montant_ttc", 75000}, {"montant_payer", paid},
                         {"credit", 75000 - paid}, {"paiements", paid ? Array{Map{{"id", "p-" + n}, {"montant", paid}, {"methode", "Cash"}}} : Array{}}});
    };
    put("c1", table("N1", 30, 75000));
    auto state = std::make_unique<CommandePageState>(sources(), CommandePageArgs{r}, nav);
    state->start();
    OrderStatsState& s = state->stats();

    // One change in the store and what the strip must show after it.
    struct Step {
        const char* what;
        std::function<void()> write;  // another device's, through the store: never this screen's
        int count;                    // the listed orders
        qint64 paid, due;
        const char* title;            // the paid card's, counting the orders paid on
    };
    // The steps build on one another and cannot be reordered. After the third, two orders are paid
    // and one is open: 150,000 paid and 75,000 due. Paying the open one gives 225,000 and 0, and
    // removing the first payment takes 75,000 back. The title is singular for one paid order and
    // plural from two.
    const std::vector<Step> steps = {
        {"the first order, paid", [] {}, 1, 75000, 0, "Payé (1 commande)"},
        {"an open order added", [&] { put("c2", table("N2", 20, 0)); }, 2, 75000, 75000, "Payé (1 commande)"},
        {"a paid order added", [&] { put("c3", table("N3", 10, 75000)); }, 3, 150000, 75000, "Payé (2 commandes)"},
        {"the open order paid", [&] { put("c2", table("N2", 20, 75000)); }, 3, 225000, 0, "Payé (3 commandes)"},
        {"the first order's payment deleted", [&] { put("c1", table("N1", 30, 0)); }, 3, 150000, 75000, "Payé (2 commandes)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        // The figures and the list answer apart, so the wait ends only when both agree with the
        // step. Three cards are required because the paid and credit cards are read by position
        // below.
        const auto shows = [&] {
            return !s.loading() && s.figures() && s.figures()->count == step.count && s.figures()->paid == step.paid &&
                   s.figures()->credit == step.due && state->list().model()->rowCount() == step.count && s.cards().size() >= 3;
        };
        // An assertion, not an expectation: the later steps start from this one's result, so going
        // on would only repeat the failure.
        ASSERT_TRUE(spin(shows));
        ASSERT_TRUE(s.figures());
        EXPECT_EQ(s.figures()->count, step.count);
        EXPECT_EQ(s.figures()->paid, step.paid) << "an unpaid order adds nothing to the paid figure";
        EXPECT_EQ(s.figures()->credit, step.due);
        EXPECT_EQ(state->list().model()->rowCount(), step.count);
        ASSERT_GE(s.cards().size(), 3u);
        EXPECT_EQ(s.cards()[1].titre, QString::fromUtf8(step.title));
        EXPECT_EQ(s.cards()[1].amount, step.paid);
        EXPECT_EQ(s.cards()[2].amount, step.due);
    }
}

}  // namespace
