// An order's credit payments and the corrections of its payments, on the embedded engine with
// the sale writer, driven through a presenter that answers as a user would.
#include "order_management/order_payments.h"

#include "cash/caisse.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "order_management/commande_detail_view.h"
#include "order_management/order_actions.h"
#include "order_management_fixture.h"
#include "sale/sale_write.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace {

using namespace order_screen_fixture;
using Target = OrderPayments::Target;

// Answers the questions as the test says and records what the screen would show.
struct FakePresenter : OrderPayments::Presenter {
    // Left empty, it stands for a user who closes the question without choosing a day.
    std::optional<Target> target;
    int asked = 0;
    std::optional<Modal> modal;
    struct Pay {
        qint64 amount;
        QString method;
        std::optional<QString> cheque;
    };
    std::optional<Pay> pays;  // none: the modal is closed without paying
    bool confirms = true;
    std::optional<QString> confirmation;
    QStringList errors, errorTitles, successes;
    int sheetClosed = 0;

    QCoro::Task<std::optional<Target>> askPriorOrderCashTarget(QString) override {
        ++asked;
        co_return target;
    }
    QCoro::Task<void> showPaymentModal(Modal m, PaymentModalState::Callback onPay) override {
        // Recorded before the answer is given, so an empty modal at the end of a test proves that
        // the refusal came before the modal was opened.
        modal = m;
        // Awaiting the callback means the payment has run to its end when the modal returns. The
        // tip is always 0 on this way, so the tests of tips call processPayment directly.
        if (pays) co_await onPay(pays->amount, pays->method, pays->cheque, 0);
    }
    QCoro::Task<bool> confirmDeletion(QString text) override {
        confirmation = text;
        co_return confirms;
    }
    void success(QString text, QString) override { successes << text; }
    void error(QString text, QString title) override {
        errors << text;
        errorTitles << title;
    }
    void closeDetailSheet() override { ++sheetClosed; }
};

class OrderPaymentsTest : public OrderScreenTest {
protected:
    std::vector<QString> tags;
    // The last argument replaces the way a batch is sent: its tag is noted, then the batch is
    // committed. An empty tags list therefore shows that no batch went through this writer, and
    // tags.back() names the latest one.
    std::shared_ptr<const SaleWrite> writer = std::make_shared<const SaleWrite>(
        world.db(), world.kv(), world.clock, session, world.guard(),
        [this](docdb::WriteBatch batch, QString tag) -> QCoro::Task<bool> {
            tags.push_back(tag);
            co_await batch.commit();
            co_return true;
        });
    CashDevice till = worldTill(world, session);

    // Each call gives a new object on the same till and writer. With an empty archive the payment
    // goes to the order in commandes; with a name it goes to that archive's copy of the order.
    OrderPayments payments(const Boutique& b, const QString& archive = {}) { return OrderPayments(till, writer, b, archive); }
    // Tests that expect a payment to reach the cash call this first. If opening fails, the failure
    // is recorded and an empty id returned, and the test goes on.
    QString openToday(const Boutique& b) {
        const auto id = await(Caisse::openDailyCashRegister(b, 0, till));
        EXPECT_TRUE(id);
        return id.value_or(QString());
    }
    // A session of an earlier day, closed, of the given cashier.
    QString storeSession(const Boutique& b, const QDateTime& day, const QString& cashier) {
        const int key = Dates::dateTimeToInt(day);
        // The id is built from shop, day and cashier by the cash register's own function, so a
        // payment that looks for the session of that day can find this document.
        const QString id = Caisse::dailySessionDocId(b.id, key, cashier);
        await(Caisse::find(id, till).set(Map{{"date_only", key}, {"closedAt", "2026-01-10T20:00:00.000"}, {"initialAmount", 0},
                                             {"boutique", b.toJson()}, {"utilisateur", Map{{"id", cashier}, {"nom", cashier}}}}));
        return id;
    }
    Map stored(const QString& id) { return await(world.db().collection("commandes").doc(id).get()).data(); }
    Commande order(const QString& id) { return Commande::fromJson(id, stored(id), world.clock); }
    // A session that cannot be read gives an empty list. A check that there are no transactions
    // would then pass as well, so the id given must be one of an existing session.
    std::vector<PosTransaction> transactions(const QString& session) {
        const auto c = await(Caisse::read(session, till));
        return c ? c->transactions : std::vector<PosTransaction>{};
    }
    // The location is a default argument, so it is the line of the test that is handed on and not
    // the line of this helper.
    void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // A credit order of the shop: total 5,000 unless given, nothing paid.
    Commande putCredit(const Boutique& b, const QString& id, const QDateTime& at, Map extra = {}) {
        // These figures replace the fully paid ones of orderMap: 0 paid and 5000 still owed. A
        // test's own extras are inserted after them and win over both.
        Map m = orderMap(b, "N" + id, at, {{"montant_total", 5000}, {"montant_ttc", 5000}, {"montant_payer", 0}, {"credit", 5000}});
        for (const auto& [k, v] : extra) m.insert(k, v);
        put(id, m);
        return order(id);
    }
    // Takes the user's way through the question and the modal, then waits for posted work, so that
    // the checks that follow see its results too. Empty means that nothing was paid.
    std::optional<Commande> pay(const OrderPayments& p, const Commande& o, FakePresenter& presenter) {
        auto r = await(p.payerCredit(o, presenter));
        settle();
        return r;
    }
    // Entries are found by position, so the order must hold more than i payments.
    static Map entryOf(const Map& order, int i) { return order.value("paiements").toArray()[i].toMap(); }
};

}  // namespace

TEST_F(OrderPaymentsTest, CreditPaymentsWriteTheEntryTheCashAndTheFigures) {
    const Boutique restaurant = shop("R", "Restauration");
    const Boutique plain = shop("S");
    const QDateTime now = world.clock.now();
    struct Case {
        const char* name;
        Boutique shop;
        Map extra;
        FakePresenter::Pay pay;
        qint64 credit;         // after
        Value proFormat;       // stored after (null: not there)
        QString descriptionKey;
        // The number expected in the entry; empty means the no_cheque key must be missing, not
        // blank.
        std::optional<QString> cheque;
    };
    // Paying the whole 5000 turns pro_format to false for the restaurant's order but leaves it
    // true in the other shop. The cheque number is trimmed, so " 123 " is stored as "123" and two
    // spaces are stored as nothing, while the "12" given with Orange Money is dropped because only
    // a cheque keeps one.
    const std::vector<Case> cases = {
        {"WholeCreditInARestaurant", restaurant, {{"restaurant", true}, {"pro_format", true}}, {5000, "Cash", {}}, 0, Value(false),
         "order_payment_desc", {}},
        {"WholeCreditElsewhereLeavesProFormat", plain, {{"pro_format", true}}, {5000, "Cash", {}}, 0, Value(true),
         "credit_payment_desc", {}},
        {"PartOfTheCredit", plain, {}, {2000, "Orange Money", QString("12")}, 3000, Value(false), "credit_payment_desc", {}},
        {"ChequeWithNumber", plain, {}, {1000, "Chèque", QString(" 123 ")}, 4000, Value(false), "credit_payment_desc",
         QString("123")},
        {"ChequeWithoutNumber", plain, {}, {1000, "Chèque", QString("  ")}, 4000, Value(false), "credit_payment_desc", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("o%1").arg(++n);
        putShop(c.shop);
        const QString session = openToday(c.shop);
        const Commande o = putCredit(c.shop, id, now, c.extra);
        FakePresenter presenter;
        presenter.pays = c.pay;
        const auto paid = pay(payments(c.shop), o, presenter);
        ASSERT_TRUE(paid);
        // An order of today leaves no doubt about which session takes the cash, so the user is not
        // asked.
        EXPECT_EQ(presenter.asked, 0);
        EXPECT_EQ(presenter.modal->title, T("credit_payment"));
        // The modal offers the whole remaining credit, even where the case goes on to pay only a
        // part of it.
        EXPECT_EQ(presenter.modal->amount, 5000);
        EXPECT_EQ(presenter.successes, QStringList{T("payment_successful")});

        const Map s = stored(id);
        EXPECT_EQ(s.value("credit"), Value(c.credit));
        EXPECT_EQ(s.value("montant_payer"), Value(c.pay.amount));
        EXPECT_EQ(paid->credit, c.credit);
        EXPECT_EQ(s.value("pro_format"), c.proFormat);
        // With no tip given, the field may be missing or 0, and nothing else.
        EXPECT_FALSE(s.contains("pourboire") && s.value("pourboire") != Value(0));
        const Map entry = entryOf(s, 0);
        EXPECT_EQ(entry.value("montant"), Value(c.pay.amount));
        EXPECT_EQ(entry.value("methode"), Value(c.pay.method));
        EXPECT_FALSE(entry.contains("pourboire"));
        EXPECT_EQ(entry.contains("no_cheque"), c.cheque.has_value());
        if (c.cheque) {
            EXPECT_EQ(entry.value("no_cheque"), Value(*c.cheque));
        }
        EXPECT_EQ(s.value("methodes"), Value(Array{c.pay.method}));
        // The stored order starts without this field, so finding it shows that the payment wrote
        // it.
        EXPECT_TRUE(s.contains("benefice"));
        EXPECT_EQ(paid->paiements.size(), 1u) << "the sheet's copy holds the entry at once";

        // Four of the cases pay in the same shop, so its session may hold earlier payments. The
        // right one is found by its id, which joins the order's id and the id of the new entry:
        // credit_o1_ followed by the entry's id.
        std::optional<PosTransaction> tx;
        for (const PosTransaction& t : transactions(session))
            if (t.transactionId == "credit_" + id + "_" + entry.value("id").toString()) tx = t;
        ASSERT_TRUE(tx);
        EXPECT_EQ(tx->amount, c.pay.amount);
        EXPECT_EQ(tx->type, trParams(c.descriptionKey, {{"number", "N" + id}}));
        EXPECT_EQ(tags.back(), "commande.creditPayment");
    }
}

TEST_F(OrderPaymentsTest, RefusalsWriteNothing) {
    const Boutique b = shop("S");
    putShop(b);
    const Commande o = putCredit(b, "o1", world.clock.now());

    // No open session on this till.
    FakePresenter none;
    // 1000 is well within the credit of 5000, so the missing session is the only ground for this
    // refusal.
    none.pays = FakePresenter::Pay{1000, "Cash", {}};
    EXPECT_FALSE(pay(payments(b), o, none));
    EXPECT_EQ(none.errors, QStringList{T("must_open_cash_register")});

    // The session is opened now so that the next refusal can only come from the amount, 6000
    // against 5000 owed.
    const QString session = openToday(b);
    FakePresenter more;
    more.pays = FakePresenter::Pay{6000, "Cash", {}};
    EXPECT_FALSE(pay(payments(b), o, more));
    EXPECT_EQ(more.errors, QStringList{T("amount_exceeds_remaining")});

    // A user without the right to take payments, whatever the button showed.
    Utilisateur noRight = makeUser("U3", "Cheick", QString("GestionnaireStock"));
    // Guards the test itself: if this built-in role were ever given the right to take payments,
    // the refusals below would prove nothing.
    ASSERT_FALSE(noRight.can(UserAction::effectuerDesPaiements, builtInRolePermissions()));
    // The same database and store as the till, with only the user changed. The lambda holds its
    // own copy of that user.
    const CashDevice other{till.db, till.store, [noRight] { return std::optional<Utilisateur>(noRight); }, till.clock, till.guard};
    const OrderPayments refused(other, writer, b);
    EXPECT_FALSE(refused.mayPay(o));
    // Calls the payment directly, past mayPay and the modal, to show that the right is checked
    // again where the money is taken.
    const OrderPayments::Outcome out = await(refused.processPayment(o, "Cash", 1000, false, {}, false, 0));
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.error, T("action_not_permitted"));

    // Wait first, check after: a write still on its way would otherwise be missed and the refusals
    // would look complete.
    settle();
    EXPECT_EQ(stored("o1").value("credit"), Value(5000));
    EXPECT_TRUE(stored("o1").value("paiements").toArray().empty());
    EXPECT_TRUE(transactions(session).empty());
    EXPECT_TRUE(tags.empty());
}

TEST_F(OrderPaymentsTest, ATipIsAddedToTheEntryAndTheOrdersTotal) {
    const Boutique b = shop("S");
    putShop(b);
    openToday(b);
    // The order already holds a tip of 200. The new 500 makes 700 on the order, while the entry
    // keeps only its own 500.
    const Commande o = putCredit(b, "o1", world.clock.now(), {{"pourboire", 200}});
    const OrderPayments::Outcome out = await(payments(b).processPayment(o, "Cash", 1000, false, {}, false, 500));
    ASSERT_TRUE(out.success);
    settle();
    const Map s = stored("o1");
    EXPECT_EQ(s.value("pourboire"), Value(700));
    EXPECT_EQ(entryOf(s, 0).value("pourboire"), Value(500));
}

TEST_F(OrderPaymentsTest, AnEarlierDaysOpenOrderIsPaidIntoTheChosenDaysSession) {
    const Boutique b = shop("R", "Restauration");
    putShop(b);
    const QDateTime now = world.clock.now();
    const QDateTime yesterday = now.addDays(-1);
    const QString today = openToday(b);
    // Stored for U1, the cashier who is signed in, so that yesterday has a session of its own to
    // be paid into.
    const QString thatDay = storeSession(b, yesterday, "U1");
    const Map open{{"restaurant", true}, {"pro_format", true}, {"date_only", Dates::dateTimeToInt(yesterday)}};

    {
        SCOPED_TRACE("into today's session: the order moves to today");
        const Commande o = putCredit(b, "o1", yesterday, open);
        FakePresenter p;
        p.target = Target::Today;
        p.pays = FakePresenter::Pay{5000, "Cash", {}};
        ASSERT_TRUE(pay(payments(b), o, p));
        EXPECT_EQ(p.asked, 1);
        const Map s = stored("o1");
        // The order takes the day and time of the payment. Its first date is not lost: it moves to
        // date_commande_origine, and the entry keeps it as date_origine.
        EXPECT_EQ(s.value("date_only"), Value(qint64(Dates::dateTimeToInt(now))));
        EXPECT_EQ(s.value("date_commande").toDateTime(), now);
        EXPECT_EQ(s.value("date_commande_origine").toDateTime(), yesterday);
        EXPECT_EQ(s.value("pro_format"), Value(false));
        const Map entry = entryOf(s, 0);
        EXPECT_EQ(entry.value("jour_anterieur"), Value(true));
        EXPECT_EQ(entry.value("date_origine").toDateTime(), yesterday);
        const auto txs = transactions(today);
        ASSERT_EQ(txs.size(), 1u);
        // The cash line has a text of its own for an earlier day's order, unlike the two
        // descriptions used for orders of the day.
        EXPECT_EQ(txs[0].type, trParams("prior_order_payment_line", {{"number", "No1"}}));
    }
    {
        SCOPED_TRACE("into its own day's session: its dates stay");
        const Commande o = putCredit(b, "o2", yesterday, open);
        FakePresenter p;
        p.target = Target::OrderDate;
        p.pays = FakePresenter::Pay{2000, "Cash", {}};
        ASSERT_TRUE(pay(payments(b), o, p));
        const Map s = stored("o2");
        // Paid into yesterday's session, the order stays on yesterday and needs no
        // date_commande_origine. The entry is still marked as one for an earlier day.
        EXPECT_EQ(s.value("date_only"), Value(qint64(Dates::dateTimeToInt(yesterday))));
        EXPECT_FALSE(s.contains("date_commande_origine"));
        EXPECT_EQ(entryOf(s, 0).value("jour_anterieur"), Value(true));
        const auto txs = transactions(thatDay);
        ASSERT_EQ(txs.size(), 1u);
        EXPECT_EQ(txs[0].amount, 2000);
        // The line sits in yesterday's session but bears the time at which the money was really
        // taken.
        EXPECT_EQ(txs[0].timestamp, now);
    }
    {
        SCOPED_TRACE("a day without a session, and a cancelled question");
        const QDateTime earlier = now.addDays(-5);
        Map old = open;
        // Without this, the copied map would put yesterday's day back over the one worked out from
        // earlier, since extras are inserted last. The order would then find yesterday's session.
        old.insert("date_only", Dates::dateTimeToInt(earlier));
        const Commande o = putCredit(b, "o3", earlier, old);
        FakePresenter p;
        p.target = Target::OrderDate;
        p.pays = FakePresenter::Pay{2000, "Cash", {}};
        EXPECT_FALSE(pay(payments(b), o, p));
        EXPECT_FALSE(p.modal) << "refused before the modal";
        ASSERT_EQ(p.errors.size(), 1);
        EXPECT_EQ(p.errors[0], trParams("register_not_found_message",
                                        {{"date", Dates::dateFormat(Caisse::isoText(earlier))}}));
        // Its target is left empty, which is the cancelled question. An amount is set all the
        // same, so a modal opened by mistake would pay and be noticed.
        FakePresenter cancelled;
        cancelled.pays = FakePresenter::Pay{2000, "Cash", {}};
        EXPECT_FALSE(pay(payments(b), o, cancelled));
        EXPECT_FALSE(cancelled.modal);
        EXPECT_TRUE(cancelled.errors.isEmpty());
        // Both attempts above were made on this order, so the untouched credit speaks for the two
        // of them.
        EXPECT_EQ(stored("o3").value("credit"), Value(5000));
    }
}

TEST_F(OrderPaymentsTest, TwoTillsPayingTheSameCreditAtOnceBothCount) {
    const Boutique b = shop("S");
    putShop(b);
    const QString session = openToday(b);
    const Commande o = putCredit(b, "o1", world.clock.now());
    const OrderPayments p = payments(b);
    // Both start from the same copy, before either is written.
    auto first = p.processPayment(o, "Cash", 3000, false, {}, false, 0);
    auto second = p.processPayment(o, "Orange Money", 2000, false, {}, false, 0);
    EXPECT_TRUE(await(std::move(first)).success);
    EXPECT_TRUE(await(std::move(second)).success);
    settle();
    const Map s = stored("o1");
    EXPECT_EQ(s.value("credit"), Value(0));
    EXPECT_EQ(s.value("montant_payer"), Value(5000));
    EXPECT_EQ(s.value("paiements").toArray().size(), 2u);
    EXPECT_EQ(s.value("methodes"), Value(Array{"Cash", "Orange Money"}));
    // Each payment also leaves its own line in the cash, so neither replaces the other there.
    EXPECT_EQ(transactions(session).size(), 2u);
}

TEST_F(OrderPaymentsTest, CorrectionsRewriteTheListWithTheirCash) {
    const Boutique b = shop("S");
    putShop(b);
    const QString session = openToday(b);
    const QDateTime now = world.clock.now();
    // Stores an order with a single payment. The credit is worked out as total less paid, and
    // methodes is taken from the entry, so the figures agree before the correction starts.
    const auto withPayment = [&](const QString& id, qint64 ttc, qint64 paid, Map entry) {
        put(id, orderMap(b, "N" + id, now, {{"montant_total", ttc}, {"montant_ttc", ttc}, {"montant_payer", paid},
                                           {"credit", ttc - paid}, {"paiements", Array{entry}}, {"methodes", Array{entry.value("methode")}}}));
        return order(id);
    };
    // Carries the marks of an earlier day and a tip on purpose: a correction rebuilds the entry,
    // and these fields must come through it.
    const Map e5000{{"id", "e1"}, {"date_paiement", Value(now.addSecs(-60))}, {"montant", 5000}, {"methode", "Cash"},
                    {"jour_anterieur", true}, {"date_origine", Value(now.addDays(-1))}, {"pourboire", 300}};
    struct Case {
        const char* name;
        qint64 ttc, paid;
        Map entry;
        FakePresenter::Pay pay;
        std::optional<std::pair<qint64, QString>> cash;  // amount and text
        qint64 credit;
    };
    const Map e3000{{"id", "e1"}, {"date_paiement", Value(now.addSecs(-60))}, {"montant", 3000}, {"methode", "Cash"}};
    // The cash moves by the new amount less the old. The reduction gives 3000 - 5000 = -2000 and
    // leaves 5000 - 3000 = 2000 owed; the increase gives 5000 - 3000 = 2000 and leaves 8000 - 5000
    // = 3000.
    const std::vector<Case> cases = {
        {"Reduction", 5000, 5000, e5000, {3000, "Cash", {}}, std::pair<qint64, QString>{-2000, "Ajustement paiement (réduction): Nr"}, 2000},
        {"Increase", 8000, 3000, e3000, {5000, "Cash", {}}, std::pair<qint64, QString>{2000, "Ajustement paiement (augmentation): Ni"}, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of the case name gives the order's id, and through it the numbers Nr
        // and Ni that end the expected texts.
        const QString id = c.name[0] == 'R' ? "r" : "i";
        const Commande o = withPayment(id, c.ttc, c.paid, c.entry);
        FakePresenter p;
        p.pays = c.pay;
        // The entry and its position are both passed: the entry as the user saw it, and 0 as its
        // place in the list.
        const auto changed = await(payments(b).editPayment(o, c.entry, 0, p));
        settle();
        ASSERT_TRUE(changed) << p.errors.join(", ").toStdString();
        EXPECT_EQ(p.modal->title, T("modify_payment"));
        EXPECT_TRUE(p.modal->correction);
        const Map s = stored(id);
        EXPECT_EQ(s.value("credit"), Value(c.credit));
        EXPECT_EQ(changed->credit, c.credit);
        const Map entry = entryOf(s, 0);
        EXPECT_NE(entry.value("id"), Value("e1")) << "a new id";
        EXPECT_EQ(entry.value("date_paiement"), c.entry.value("date_paiement"));
        // For the increase the old entry has none of these, so the check there is that the
        // correction does not invent them.
        for (const char* kept : {"jour_anterieur", "date_origine", "pourboire"})
            EXPECT_EQ(entry.value(kept), c.entry.value(kept)) << kept;
        std::optional<PosTransaction> tx;
        // Only the start of the id is compared, for example credit_adj_r_e1_3000_, because the
        // part after the last underscore is not known to the test.
        for (const PosTransaction& t : transactions(session))
            if (t.transactionId.startsWith(QStringLiteral("credit_adj_%1_e1_%2_").arg(id).arg(c.pay.amount))) tx = t;
        ASSERT_TRUE(tx);
        EXPECT_EQ(tx->amount, c.cash->first);
        EXPECT_EQ(tx->type, c.cash->second);
    }

    {
        SCOPED_TRACE("a method only: no cash, no session needed");
        const Commande o = withPayment("m", 5000, 5000, e5000);
        // The till forgets its open session here, and the change still goes through: with the
        // amount the same at 5000 there is no cash to record. The session stays forgotten for the
        // next block as well.
        world.kv().remove(LocalKeys::caisse);
        FakePresenter p;
        p.pays = FakePresenter::Pay{5000, "Orange Money", {}};
        ASSERT_TRUE(await(payments(b).editPayment(o, e5000, 0, p)));
        settle();
        EXPECT_EQ(stored("m").value("methodes"), Value(Array{"Orange Money"}));
        for (const PosTransaction& t : transactions(session)) EXPECT_FALSE(t.transactionId.contains("_m_"));
    }
    {
        SCOPED_TRACE("above the total: refused");
        const Commande o = withPayment("t", 5000, 5000, e5000);
        FakePresenter p;
        // 6000 is above the order's total of 5000, and the error title shows that the amount is
        // the ground for refusal, not the session that was removed above.
        p.pays = FakePresenter::Pay{6000, "Cash", {}};
        EXPECT_FALSE(await(payments(b).editPayment(o, e5000, 0, p)));
        EXPECT_EQ(p.errorTitles, QStringList{T("invalid_amount")});
        EXPECT_EQ(stored("t").value("montant_payer"), Value(5000));
    }
}

TEST_F(OrderPaymentsTest, DeletionsReverseTheCashOnThePaymentsDayOrToday) {
    const Boutique b = shop("S");
    putShop(b);
    const QString today = openToday(b);
    const QDateTime now = world.clock.now();
    const QDateTime earlier = now.addDays(-3);
    // This session belongs to U9 while U1 is signed in, so the deletion must find the session of
    // the payment's day even when it is another cashier's.
    const QString thatDay = storeSession(b, now.addDays(-1), "U9");
    const auto withPayments = [&](const QString& id, qint64 paid, Array entries) {
        Array methods;
        for (const Value& e : entries) methods.push_back(e.toMap().value("methode"));
        // The order is dated three days back, apart from both the payment of the first block and
        // today, so using the order's day by mistake would miss the session expected there.
        put(id, orderMap(b, "N" + id, earlier, {{"montant_total", 5000}, {"montant_ttc", 5000}, {"montant_payer", paid},
                                                {"credit", 5000 - paid}, {"paiements", entries}, {"methodes", methods}}));
        return order(id);
    };
    {
        SCOPED_TRACE("the only payment, more than was paid, on a day with a session");
        // The entry says 6000 while the order counts only 4000 as paid. The paid figure stops at 0
        // instead of falling to -2000, the credit returns to the full 5000, and the cash gives
        // back the whole 6000.
        const Map e{{"id", "e1"}, {"date_paiement", Value(now.addDays(-1))}, {"montant", 6000}, {"methode", "Cash"}};
        const Commande o = withPayments("o1", 4000, Array{e});
        FakePresenter p;
        const auto changed = await(payments(b).deletePayment(o, e, 0, p));
        settle();
        ASSERT_TRUE(changed) << p.errors.join(", ").toStdString();
        EXPECT_EQ(p.sheetClosed, 1);
        EXPECT_TRUE(p.confirmation->contains("Cash"));
        const Map s = stored("o1");
        EXPECT_EQ(s.value("montant_payer"), Value(0));
        EXPECT_EQ(s.value("credit"), Value(5000));
        EXPECT_TRUE(s.value("paiements").toArray().empty());
        EXPECT_TRUE(s.value("methodes").toArray().empty());
        const auto txs = transactions(thatDay);
        ASSERT_EQ(txs.size(), 1u);
        // The id is made from the order and the entry alone, so the same deletion always has the
        // same id.
        EXPECT_EQ(txs[0].transactionId, "credit_del_o1_e1");
        EXPECT_EQ(txs[0].amount, -6000);
        EXPECT_EQ(txs[0].type, trParams("payment_deletion_desc", {{"number", "No1"}}));
    }
    {
        SCOPED_TRACE("a day without a session: today's, at now");
        // This entry has no id, and its day has no session: the only stored ones are yesterday's
        // and today's.
        const Map e{{"date_paiement", Value(earlier)}, {"montant", 1000}, {"methode", "Cash"}};
        const Map kept{{"id", "k"}, {"date_paiement", Value(earlier)}, {"montant", 2000}, {"methode", "Chèque"}};
        const Commande o = withPayments("o2", 3000, Array{kept, e});
        FakePresenter p;
        ASSERT_TRUE(await(payments(b).deletePayment(o, e, 1, p)));
        settle();
        const Map s = stored("o2");
        // Only the deleted 1000 goes: 3000 - 1000 leaves 2000 paid and 5000 - 2000 leaves 3000
        // owed, with the method of the kept cheque alone in the list.
        EXPECT_EQ(s.value("montant_payer"), Value(2000));
        EXPECT_EQ(s.value("credit"), Value(3000));
        EXPECT_EQ(s.value("methodes"), Value(Array{"Chèque"}));
        const auto txs = transactions(today);
        // The first deletion went to yesterday's session, so this one is the only line in today's.
        ASSERT_EQ(txs.size(), 1u);
        EXPECT_EQ(txs[0].transactionId, "credit_del_o2_1") << "an entry without id is named by its index";
        EXPECT_EQ(txs[0].timestamp, now);
    }
    {
        SCOPED_TRACE("cancelled: nothing");
        const Map e{{"id", "e3"}, {"date_paiement", Value(earlier)}, {"montant", 1000}, {"methode", "Cash"}};
        const Commande o = withPayments("o3", 1000, Array{e});
        FakePresenter p;
        p.confirms = false;
        EXPECT_FALSE(await(payments(b).deletePayment(o, e, 0, p)));
        EXPECT_EQ(stored("o3").value("montant_payer"), Value(1000));
    }
}

TEST_F(OrderPaymentsTest, ACorrectionRacingANewPaymentIsRefusedAndTheNewPaymentStays) {
    const Boutique b = shop("S");
    putShop(b);
    openToday(b);
    const Commande shown = putCredit(b, "o1", world.clock.now());
    ASSERT_TRUE(await(payments(b).processPayment(shown, "Cash", 1000, false, {}, false, 0)).success);
    settle();
    // The copy this user works from: it knows the first payment of 1000 and will not know the one
    // made next.
    const Commande mine = order("o1");
    const Map entry = mine.paiements.front().toMap();
    // Another till pays meanwhile, from its own copy.
    ASSERT_TRUE(await(payments(b).processPayment(mine, "Orange Money", 2000, false, {}, false, 0)).success);
    settle();

    FakePresenter change;
    change.pays = FakePresenter::Pay{500, "Cash", {}};
    // The copy holds one payment but the stored order now holds two. Writing the list back from
    // the copy would wipe out the payment of 2000, so the correction has to be refused.
    EXPECT_FALSE(await(payments(b).editPayment(mine, entry, 0, change)));
    ASSERT_EQ(change.errors.size(), 1);
    // The message ends in a detail the test does not fix, so only the translated text before its
    // {error} placeholder is compared.
    EXPECT_TRUE(change.errors[0].startsWith(T("error_modifying_payment").section("{error}", 0, 0)));
    FakePresenter removal;
    EXPECT_FALSE(await(payments(b).deletePayment(mine, entry, 0, removal)));
    // The detail sheet stays open after a refused deletion; in the test of deletions it closes
    // once when one succeeds.
    EXPECT_EQ(removal.sheetClosed, 0);
    settle();
    const Map s = stored("o1");
    EXPECT_EQ(s.value("paiements").toArray().size(), 2u);
    // 1000 and 2000 are both still counted: neither the change to 500 nor the removal left a mark.
    EXPECT_EQ(s.value("montant_payer"), Value(3000));
}

TEST_F(OrderPaymentsTest, CorrectionsAreTheOwnersAlone) {
    const Boutique b = shop("S");
    putShop(b);
    const Commande o = putCredit(b, "o1", world.clock.now());
    const Map entry{{"id", "e1"}, {"montant", 1000}, {"methode", "Cash"}};
    // Given a cashier's role so that only isRoot can explain why this user may correct payments;
    // the plain cashier below may not.
    Utilisateur root = makeUser("R", "Root", QString("Caissier"));
    root.isRoot = true;
    struct Case {
        const char* name;
        Utilisateur user;
        bool owner;
    };
    // A missing role is not enough to count as an owner: the third user from the fourth row's map
    // has a code and no role, and is refused like the cashier.
    const std::vector<Case> cases = {
        {"NoCode", makeUser("U1", "Awa"), true},
        {"Administrator", makeUser("U2", "Binta", QString("Administrateur")), true},
        {"Root", root, true},
        {"StaffWithoutRole", Utilisateur::fromJson("U3", Map{{"id", "U3"}, {"nom", "Cheick"}, {"code", "1234"}}), false},
        {"Cashier", makeUser("U4", "Dja", QString("Caissier")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utilisateur u = c.user;
        const CashDevice device{till.db, till.store, [u] { return std::optional<Utilisateur>(u); }, till.clock, till.guard};
        const OrderPayments p(device, writer, b);
        EXPECT_EQ(p.mayCorrect(), c.owner);
        // The sheet's tile is given the same answer as the action, so the correction buttons show
        // only to those whose correction would be accepted.
        EXPECT_EQ(CommandeDetailView::paymentTile(entry, "GNF", p.mayCorrect(), world.clock.now()).corrections, c.owner);
        // The owners stop here because the entry was never stored on the order; only the refusals,
        // which come before it is looked at, can be tried with it.
        if (c.owner) continue;
        FakePresenter edit, removal;
        EXPECT_FALSE(await(p.editPayment(o, entry, 0, edit)));
        EXPECT_EQ(edit.errors, QStringList{"Vous n'avez pas les permissions nécessaires pour modifier un paiement."});
        // Neither the modal nor, below, the question about deleting is reached: the right is
        // checked before the user is asked anything.
        EXPECT_FALSE(edit.modal);
        EXPECT_FALSE(await(p.deletePayment(o, entry, 0, removal)));
        EXPECT_EQ(removal.errors, QStringList{"Vous n'avez pas les permissions nécessaires pour supprimer un paiement."});
        EXPECT_FALSE(removal.confirmation);
    }
    // The tile is asked for with corrections allowed, so it is the refund mark of the entry that
    // takes them away and not a missing right.
    const Map refund{{"id", "r"}, {"montant", -1500}, {"methode", "Cash"}, {"retour_defectueux", true}};
    const CommandeDetailView::PaymentTile t = CommandeDetailView::paymentTile(refund, "GNF", true, world.clock.now());
    EXPECT_TRUE(t.refund);
    EXPECT_TRUE(t.negative);
    EXPECT_FALSE(t.corrections) << "an after-sales refund line keeps only its print button";
}

TEST_F(OrderPaymentsTest, AnArchivedOrderIsPaidIntoItsArchiveWithoutCash) {
    const Boutique b = shop("S");
    putShop(b);
    Map snapshot = orderMap(b, "A1", world.clock.now(), {{"montant_total", 5000}, {"montant_payer", 0}, {"credit", 5000}});
    const QString path = "currency_change_archives/X1/ventes_credit/o9";
    // The archive's row keeps the credit twice, beside the snapshot and inside it. A payment has
    // to bring the outer figures and the snapshot's list up to date.
    await(world.db().doc(path).set(Map{{"commande_id", "o9"}, {"credit", 5000}, {"snapshot", snapshot}}));
    Commande archived = Commande::fromJson("o9", snapshot, world.clock);
    FakePresenter p;
    p.pays = FakePresenter::Pay{2000, "Cash", {}};
    // No session was opened in this test, yet the payment is taken. An order in commandes is
    // refused in that state with must_open_cash_register.
    const auto paid = pay(payments(b, "X1"), archived, p);
    ASSERT_TRUE(paid) << p.errors.join(", ").toStdString();
    EXPECT_EQ(paid->credit, 3000);
    const Map row = await(world.db().doc(path).get()).data();
    EXPECT_EQ(row.value("credit"), Value(3000));
    EXPECT_EQ(row.value("montant_payer"), Value(2000));
    EXPECT_EQ(row.value("snapshot").toMap().value("paiements").toArray().size(), 1u);
    // The payment must not bring the archived order back as a live one under the same id.
    EXPECT_FALSE(await(world.db().collection("commandes").doc("o9").get()).exists());
    EXPECT_TRUE(tags.empty()) << "no batch, no cash";

    FakePresenter more;
    more.pays = FakePresenter::Pay{4000, "Cash", {}};
    // Starts from the copy returned by the first payment, which owes 3000, so 4000 is too much.
    EXPECT_FALSE(pay(payments(b, "X1"), *paid, more));
    EXPECT_EQ(more.errors, QStringList{T("amount_exceeds_remaining")});

    // A cheque with a blank number keeps none; a tip joins the order's.
    const auto cheque = await(payments(b, "X1").processPayment(*paid, "Chèque", 1000, false, QString("  "), false, 300));
    ASSERT_TRUE(cheque.success) << cheque.error.toStdString();
    const Map after = await(world.db().doc(path).get()).data().value("snapshot").toMap();
    const Map entry = after.value("paiements").toArray().back().toMap();
    EXPECT_FALSE(entry.contains("no_cheque"));
    EXPECT_EQ(entry.value("pourboire"), Value(300));
    EXPECT_EQ(after.value("pourboire"), Value(300));
    ASSERT_TRUE(cheque.order);
    // 5000 less 2000 less 1000 leaves 2000: the tip of 300 is kept beside the payment and does not
    // reduce the credit.
    EXPECT_EQ(cheque.order->credit, 2000);
}

namespace {
// A shared deployment's till: the database goes through a client that can lose its server.
class OrderPaymentsOfflineTest : public ::testing::Test {
protected:
    TestWorld world{TestWorld::Options{.faulty = true}};
    Utilisateur admin = makeUser("U1", "Awa");
    FixedSessionUserSource session{admin};
    CashDevice till = worldTill(world, session);
    // Unlike the writer of the other tests, this one is given no commit function, so SaleWrite
    // sends its batches in its own way, as needed to see them wait for the server.
    std::shared_ptr<const SaleWrite> writer =
        std::make_shared<const SaleWrite>(world.db(), world.kv(), world.clock, session, world.guard());

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(admin);
    }
    // Asks the cache by name, so the answer is what this till holds while the server cannot be
    // reached.
    Map stored(const QString& id) { return await(world.db().collection("commandes").doc(id).get(docdb::Source::Cache)).data(); }
};
}  // namespace

TEST_F(OrderPaymentsOfflineTest, APaymentShowsAtOnceAndIsSentWhenTheLinkReturns) {
    const Boutique b = shop("S");
    await(world.db().collection("boutiques").doc(b.id).set(b.toJson()));
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(b, 0, till)));
    await(world.db().collection("commandes").doc("o1").set(
        orderMap(b, "N1", world.clock.now(), {{"montant_total", 5000}, {"montant_payer", 0}, {"credit", 5000}})));
    world.clock.advance(2000);
    const Commande o = Commande::fromJson("o1", stored("o1"), world.clock);

    // The shop, the session and the order are written before the link is cut, so only the payment
    // has to wait.
    world.faulty->setReachable(false);
    const OrderPayments::Outcome out = await(OrderPayments(till, writer, b).processPayment(o, "Cash", 2000, false, {}, false, 0));
    ASSERT_TRUE(out.success) << out.error.toStdString();
    EXPECT_EQ(out.nouveauCredit, 3000);
    settlePosted();
    EXPECT_EQ(stored("o1").value("credit"), Value(3000)) << "the till's cache holds it at once";
    // A single commit waits, so the payment is queued as one whole and cannot arrive in parts.
    EXPECT_EQ(world.faulty->pendingCommits(), 1);

    // A correction needs the server: refused, nothing written.
    struct Silent : OrderPayments::Presenter {
        QStringList errors;
        QCoro::Task<std::optional<OrderPayments::Target>> askPriorOrderCashTarget(QString) override { co_return std::nullopt; }
        QCoro::Task<void> showPaymentModal(Modal, PaymentModalState::Callback) override { co_return; }
        // Agrees to the deletion, so that the refusal comes from the missing server and not from
        // the user.
        QCoro::Task<bool> confirmDeletion(QString) override { co_return true; }
        void success(QString, QString) override {}
        void error(QString text, QString) override { errors << text; }
    } presenter;
    // The copy handed back by the payment already holds the new entry, so it can be used without
    // reading the order again.
    const Commande paid = *out.order;
    EXPECT_FALSE(await(OrderPayments(till, writer, b).deletePayment(paid, paid.paiements.front().toMap(), 0, presenter)));
    EXPECT_EQ(presenter.errors.size(), 1);
    EXPECT_EQ(stored("o1").value("paiements").toArray().size(), 1u);

    world.faulty->setReachable(true);
    world.clock.advance(2000);
    EXPECT_TRUE(waitUntil([&] { return world.faulty->pendingCommits() == 0; }, "the queued commits sent"));
    // Read from the world's own database and not through the client, whose cache showed 3000
    // before anything was sent. This is what proves that the payment arrived.
    EXPECT_EQ(await(world.local->getDocument("commandes/o1", docdb::Source::Default)).data().value("credit"), Value(3000));
}

namespace {

// A rent invoice is paid from its lease: the till, whatever its session, neither offers nor
// takes its payment, nor edits or trashes it.
TEST_F(OrderPaymentsTest, ARentInvoiceIsNeverPaidEditedOrTrashedHere) {
    const Boutique b = shop("S");
    putShop(b);
    const QString session = openToday(b);
    // Marked as free form like the plain order below, so the origine field is the only difference
    // between the two and has to be the cause of each refusal.
    const Commande o = putCredit(b, "r1", world.clock.now(), {{"origine", "immobilier"}, {"free_form", true}});
    ASSERT_TRUE(o.isImmobilier());
    const Commande plain = putCredit(b, "o2", world.clock.now(), {{"free_form", true}});
    const OrderPayments p = payments(b);
    const OrderActions actions(till);
    // The same user takes a plain credit and edits or trashes it.
    ASSERT_TRUE(p.mayPay(plain));
    ASSERT_TRUE(actions.allows(OrderActions::Action::edit, plain));
    ASSERT_TRUE(actions.allows(OrderActions::Action::moveToTrash, plain));
    EXPECT_FALSE(p.mayPay(o));
    // A till with an open session and a user with the right still gets a refusal, with a message
    // that points to the lease, although the payment is called directly and not through a button.
    const OrderPayments::Outcome out = await(p.processPayment(o, "Cash", 1000, false, {}, false, 0));
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.error, T("order_rent_paid_from_lease"));
    EXPECT_FALSE(actions.allows(OrderActions::Action::edit, o));
    EXPECT_FALSE(actions.allows(OrderActions::Action::moveToTrash, o));
    settle();
    EXPECT_EQ(stored("r1").value("credit"), Value(5000));
    EXPECT_TRUE(transactions(session).empty());
}

}  // namespace
