// Settling a customer's credit, one order, spread or all, on the embedded engine with the sale
// writer and an open cash session, driven through a presenter that answers as a cashier would.
#include "../cash/cash_world.h"
#include "customers/credit_repayment.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/write_guard_service.h"
#include "sale/sale_write.h"
#include "roles/role_permissions.h"
#include "session/session_user_source.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <functional>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Pays in the modal as the test says and records what the screen would show.
struct FakePresenter : CreditRepayment::Presenter {
    struct Pay {
        qint64 amount;
        QString method = QStringLiteral("Cash");
        std::optional<QString> cheque;
    };
    // Set before the call; an amount here makes showPaymentModal confirm once.
    std::optional<Pay> pays;  // none: the modal is closed without paying
    std::optional<Modal> modal;
    // Text and title are appended together, so entries at the same index belong to one message.
    QStringList errors, errorTitles, successes, successTitles;
    // Holds the flag as it was passed: the spread and the full payment give true, the payment of a
    // single order false.
    std::vector<bool> paidCalls;

    QCoro::Task<void> showPaymentModal(Modal m, CreditRepayment::OnPay onPay) override {
        // Recorded before paying, so a test can inspect the modal even when the payment is
        // refused. An empty modal therefore means that none was asked for.
        modal = m;
        // The callback is awaited inside the modal, so the payment's messages are already recorded
        // when this task ends.
        if (pays) co_await onPay(pays->amount, pays->method, pays->cheque, 0);
    }
    void success(QString text, QString title) override {
        successes << text;
        successTitles << title;
    }
    void error(QString text, QString title) override {
        errors << text;
        errorTitles << title;
    }
    void paid(bool renew) override { paidCalls.push_back(renew); }
};

class CreditRepaymentTest : public ::testing::Test {
protected:
    // The members below build on one another in this order: the session needs admin, the till
    // needs the world and the session, and the writer needs all of these. Moving one changes the
    // order of initialisation.
    TestWorld world{TestWorld::Options{.faulty = true}};
    Utilisateur admin = makeUser("U1", "Fanta");
    FixedSessionUserSource session{admin};
    CashDevice till = worldTill(world, session);
    Boutique shop = Boutique::fromJson("B1", Map{{"id", "B1"}, {"nom", "Chez Fanta"}, {"caisse", true}, {"devise", "GNF"},
                                                 {"entreprise", Map{{"id", "E1"}}}});
    // Tags of the batches handed to the writer's commit function. A single entry after a payment
    // of several orders shows that they went in one batch.
    std::vector<QString> tags;
    std::shared_ptr<const SaleWrite> writer = std::make_shared<const SaleWrite>(
        world.db(), world.kv(), world.clock, session, world.guard(),
        [this](docdb::WriteBatch batch, QString tag) -> QCoro::Task<bool> {
            // Noted before the commit is awaited, so a refused batch leaves its tag too. An empty
            // list therefore means that no batch was even attempted.
            tags.push_back(tag);
            co_return co_await commitBatchOfflineSafe(world.guard(), std::move(batch), tag);
        });
    Customer awa = [] {
        Customer c;
        c.id = "c1";
        c.nom = "Awa";
        return c;
    }();
    QString sessionId;

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(admin);
    }
    void openSession() {
        // Kept apart from SetUp because some tests need a till without a session. The assertion
        // ends just this helper, not the test that called it.
        sessionId = await(Caisse::openDailyCashRegister(shop, 0, till)).value_or(QString());
        ASSERT_FALSE(sessionId.isEmpty());
    }
    CreditRepayment service(std::optional<CreditRepayment::Archive> archive = {}) {
        // A new service for each call, all on the same till and writer, so nothing carries over
        // between payments except what is stored.
        return CreditRepayment(till, writer, shop, std::move(archive));
    }
    // A credit sale of Awa's, daysAgo old, of one line of 1,000 × 10 with nothing paid but total − credit.
    Map orderMap(const QString& numero, int daysAgo, qint64 credit, Map extra = {}) {
        // Ages are counted from the fake clock, so the orders keep their relative age when a test
        // moves the clock on before putting them again.
        const QDateTime at = world.clock.now().addDays(-daysAgo);
        Map m{{"numero_commande", numero},
              {"lignes", Array{Map{{"id", "l1"},
                                   {"produit", Map{{"id", "P"}, {"nom", "Riz"}, {"prix_vente", 1000}, {"prix_achat", 600}}},
                                   {"quantite", 10}}}},
              {"boutique", shop.toJson()},
              {"client", Map{{"id", "c1"}, {"nom", "Awa"}}},
              {"date_commande", Value(docdb::Timestamp::fromDateTime(at))},
              {"date_only", Dates::dateTimeToInt(at)},
              {"paiements", Array{}},
              {"methodes", Array{}},
              {"montant_total", 10000},
              {"montant_payer", 10000 - credit},
              {"credit", credit},
              {"pro_format", false},
              {"trashed", false}};
        // Inserted last so that they replace the defaults, for example trashed true over false, or
        // another customer over Awa.
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // Sets the whole document, so putting an order again in a later round also clears the payments
    // of the round before.
    void put(const QString& id, const Map& m) { await(world.db().collection("commandes").doc(id).set(m)); }
    // Awa's three credits, oldest first: 3,000, 2,000 and 5,000.
    void putThree() {
        put("o1", orderMap("N1", 3, 3000));
        put("o2", orderMap("N2", 2, 2000));
        put("o3", orderMap("N3", 1, 5000));
    }
    Map stored(const QString& id) { return await(world.db().collection("commandes").doc(id).get()).data(); }
    qint64 credit(const QString& id) { return stored(id).value("credit").toInt(); }
    std::vector<PosTransaction> transactions() {
        // Before openSession there is no id to read by, and the answer is an empty list. A test
        // that means to prove that no cash moved has to open a session first.
        if (sessionId.isEmpty()) return {};
        const auto c = await(Caisse::read(sessionId, till));
        return c ? c->transactions : std::vector<PosTransaction>{};
    }
    template <typename T>
    T finish(QCoro::Task<T> task) {
        // Payments can wait on the fake clock, so it is driven until the task is ready.
        waitOrFail(world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
        return await(std::move(task));
    }
    void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
};

}  // namespace

TEST_F(CreditRepaymentTest, ASpreadPaysTheOldestOrdersFirstWithOneCashTransaction) {
    struct Case {
        const char* name;
        qint64 amount;
        std::vector<qint64> credits;  // o1, o2, o3 after
        int count;
    };
    const std::vector<Case> cases = {
        {"PartOfTheSecond", 4000, {0, 1000, 5000}, 2},
        {"LessThanTheOldest", 1000, {2000, 2000, 5000}, 1},
        {"ExactlyTheTotal", 10000, {0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the till's record and moving a day on gives each case a session of its own, so
        // one transaction can be expected every time.
        TestWorld::kv().remove(LocalKeys::caisse);
        world.clock.advance(24 * 3600 * 1000);  // a session of its own each day
        openSession();
        putThree();
        tags.clear();
        FakePresenter p;
        p.pays = FakePresenter::Pay{c.amount};
        // The service is a temporary that lives until the end of this statement, which is why the
        // task is also run to its end here.
        EXPECT_TRUE(finish(service().payerCreditPartiel(awa, p))) << p.errors.join(", ").toStdString();
        settle();
        ASSERT_TRUE(p.modal);
        EXPECT_EQ(p.modal->title, T("partial_credit_payment"));
        EXPECT_EQ(p.modal->subtitle, QString("3 commandes à crédit · ") + T("total") + ": " + Money::moneyFormat(Value(10000), "GNF"));
        // A spread starts with an amount of 0 that the cashier fills in. The full payment below is
        // the reverse: the amount is given, exact and not open to input.
        EXPECT_EQ(p.modal->amount, 0);
        EXPECT_FALSE(p.modal->exactAmount);
        EXPECT_TRUE(p.modal->amountInput);
        EXPECT_EQ((std::vector<qint64>{credit("o1"), credit("o2"), credit("o3")}), c.credits);
        // The count is of the orders that received money, not of those settled: 4000 touches two
        // orders but closes just one.
        EXPECT_EQ(p.successes, QStringList{QStringLiteral("%1 (%2)").arg(CountText::tr("orders_paid", c.count),
                                                                                 Money::moneyFormat(Value(c.amount), "GNF"))});
        EXPECT_EQ(p.successTitles, QStringList{T("payment_successful")});
        EXPECT_EQ(p.paidCalls, std::vector<bool>{true});
        // One batch, although up to three orders change with it.
        EXPECT_EQ(tags, std::vector<QString>{"client.partialCredit"});
        const auto txs = transactions();
        ASSERT_EQ(txs.size(), 1u);
        EXPECT_EQ(txs[0].amount, c.amount);
        EXPECT_TRUE(txs[0].transactionId.startsWith("credit_partial_c1_")) << txs[0].transactionId.toStdString();
        EXPECT_EQ(txs[0].type, T("partial_credit_payment") + " - Awa");
        // Each order starts with 10000 - credit already paid, so o1 begins at 7000. Paying 1000
        // takes it to 8000, settling it to 10000.
        EXPECT_EQ(stored("o1").value("montant_payer").toInt(), 7000 + (3000 - c.credits[0]));
    }
    // The messages above are built with the same formatter they are compared with, so the format
    // itself is pinned here as plain text.
    EXPECT_EQ(Money::moneyFormat(Value(4000), "GNF"), QString("4 000 FG"));
}

TEST_F(CreditRepaymentTest, AllPaysEveryCreditForExactlyTheTotal) {
    openSession();
    putThree();
    FakePresenter p;
    // The cheque number has spaces around it on purpose; it is expected back as "778".
    p.pays = FakePresenter::Pay{10000, "Chèque", QString(" 778 ")};
    EXPECT_TRUE(finish(service().payerTousLesCredits(awa, p))) << p.errors.join(", ").toStdString();
    settle();
    ASSERT_TRUE(p.modal);
    EXPECT_EQ(p.modal->title, T("full_credit_payment"));
    EXPECT_EQ(p.modal->subtitle, QString("3 commandes à crédit"));
    EXPECT_EQ(p.modal->amount, 10000);
    EXPECT_TRUE(p.modal->exactAmount);
    EXPECT_FALSE(p.modal->amountInput);
    EXPECT_EQ(p.successes, QStringList{T("all_credits_paid_successfully")});
    EXPECT_EQ(tags, std::vector<QString>{"client.fullCredit"});
    const auto txs = transactions();
    ASSERT_EQ(txs.size(), 1u);
    EXPECT_EQ(txs[0].amount, 10000);
    EXPECT_TRUE(txs[0].transactionId.startsWith("credit_full_c1_"));
    EXPECT_EQ(txs[0].type, T("full_credit_payment") + " - Awa");
    // Every entry of one confirmation carries the cheque number and the transaction's time.
    for (const QString id : {"o1", "o2", "o3"}) {
        SCOPED_TRACE(id.toStdString());
        const Map s = stored(id);
        EXPECT_EQ(s.value("credit"), Value(0));
        EXPECT_EQ(s.value("montant_payer"), Value(10000));
        const Array entries = s.value("paiements").toArray();
        // The orders start with an empty list of payments, even though part of the total counts as
        // paid, so the one entry is from this confirmation.
        ASSERT_EQ(entries.size(), 1u);
        const Map e = entries[0].toMap();
        EXPECT_EQ(e.value("no_cheque"), Value("778"));
        // The orders and the cash session must share one instant, not each take the time for
        // itself.
        EXPECT_EQ(e.value("date_paiement").toDateTime(), txs[0].timestamp);
        EXPECT_EQ(s.value("methodes"), Value(Array{"Chèque"}));
        EXPECT_TRUE(s.value("benefice").isInt());
    }
}

TEST_F(CreditRepaymentTest, OneOrderIsPaidUpToItsCredit) {
    openSession();
    put("o1", orderMap("N1", 1, 5000));
    put("r1", orderMap("R1", 1, 5000, {{"restaurant", true}}));
    const Commande order = Commande::fromJson("o1", stored("o1"), world.clock);

    FakePresenter tooMuch;
    // One thousand over the 5000 owed. The modal has been shown by then, so the limit is applied
    // when the payment is confirmed.
    tooMuch.pays = FakePresenter::Pay{6000};
    EXPECT_FALSE(finish(service().payerCredit(order, tooMuch)));
    EXPECT_EQ(tooMuch.errors, QStringList{T("amount_exceeds_remaining")});
    EXPECT_EQ(tooMuch.errorTitles, QStringList{T("amount_exceeds_remaining_title")});
    ASSERT_TRUE(tooMuch.modal);
    EXPECT_EQ(tooMuch.modal->title, T("credit_payment"));
    EXPECT_EQ(tooMuch.modal->subtitle, T("order") + " #N1");
    EXPECT_EQ(tooMuch.modal->amount, 5000);
    EXPECT_TRUE(tags.empty());

    FakePresenter whole;
    whole.pays = FakePresenter::Pay{5000};
    // The order read at the start is used again, which is right because the refused attempt
    // changed nothing.
    const std::optional<Commande> paid = finish(service().payerCredit(order, whole));
    settle();
    ASSERT_TRUE(paid) << whole.errors.join(", ").toStdString();
    EXPECT_EQ(paid->credit, 0);
    // 5000 was already paid on the total of 10000 and 5000 is added. The returned order must agree
    // with the stored one checked below.
    EXPECT_EQ(paid->montantPayer, 10000);
    EXPECT_EQ(whole.successes, QStringList{T("payment_completed_successfully")});
    EXPECT_EQ(whole.successTitles, QStringList{T("payment_successful")});
    EXPECT_EQ(whole.paidCalls, std::vector<bool>{false});
    const Map s = stored("o1");
    EXPECT_EQ(s.value("credit"), Value(0));
    EXPECT_EQ(s.value("montant_payer"), Value(10000));
    const Map entry = s.value("paiements").toArray()[0].toMap();
    // Without a cheque number the field is left out, not stored empty.
    EXPECT_FALSE(entry.contains("no_cheque"));

    FakePresenter restaurant;
    restaurant.pays = FakePresenter::Pay{1000};
    // A part payment of 1000 on 5000. Its cash transaction carries another label than that of an
    // ordinary order, though the batch tag is the same.
    ASSERT_TRUE(finish(service().payerCredit(Commande::fromJson("r1", stored("r1"), world.clock), restaurant)));
    settle();
    const auto txs = transactions();
    ASSERT_EQ(txs.size(), 2u);
    // The cash transaction's id is built from the order and the id of its payment entry, which
    // ties the two records together.
    EXPECT_EQ(txs[0].transactionId, "credit_o1_" + entry.value("id").toString());
    EXPECT_EQ(txs[0].type, T("credit_payment"));
    EXPECT_EQ(txs[0].amount, 5000);
    EXPECT_EQ(txs[0].timestamp, entry.value("date_paiement").toDateTime());
    EXPECT_EQ(txs[1].type, T("order_payment"));
    EXPECT_EQ(tags, (std::vector<QString>{"client.creditPayment", "client.creditPayment"}));
}

TEST_F(CreditRepaymentTest, ArchivedTrashedAndProFormaOrdersAreNeitherCountedNorPaid) {
    openSession();
    putThree();
    put("a1", orderMap("A1", 5, 4000, {{"currency_archive_id", "X1"}}));
    put("t1", orderMap("T1", 5, 4000, {{"trashed", true}}));
    put("p1", orderMap("P1", 5, 4000, {{"pro_format", true}}));
    put("f1", orderMap("F1", 5, 4000, {{"client", Map{{"id", "c2"}}}}));
    FakePresenter p;
    p.pays = FakePresenter::Pay{10000};
    EXPECT_TRUE(finish(service().payerTousLesCredits(awa, p))) << p.errors.join(", ").toStdString();
    settle();
    // Awa's three ordinary credits alone make 3000 + 2000 + 5000. Counting any of the four extra
    // orders would add 4000 to the modal's amount.
    EXPECT_EQ(p.modal->amount, 10000);
    for (const QString id : {"a1", "t1", "p1", "f1"}) EXPECT_EQ(credit(id), 4000) << id.toStdString();
}

TEST_F(CreditRepaymentTest, RefusalsWriteNothing) {
    putThree();
    // No open session on this till.
    FakePresenter none;
    // Within the 10000 owed, so the amount cannot be what causes the refusal.
    none.pays = FakePresenter::Pay{4000};
    EXPECT_FALSE(finish(service().payerCreditPartiel(awa, none)));
    EXPECT_EQ(none.errors, QStringList{T("must_open_cash_register")});
    EXPECT_EQ(none.errorTitles, QStringList{T("error")});

    // No selected customer: no modal, no word.
    FakePresenter nobody;
    nobody.pays = FakePresenter::Pay{4000};
    EXPECT_FALSE(finish(service().payerCreditPartiel(std::nullopt, nobody)));
    EXPECT_FALSE(finish(service().payerTousLesCredits(std::nullopt, nobody)));
    EXPECT_FALSE(nobody.modal);
    EXPECT_TRUE(nobody.errors.isEmpty());

    openSession();
    FakePresenter above;
    // One more than the three credits together, the smallest amount that must be refused.
    above.pays = FakePresenter::Pay{10001};
    EXPECT_FALSE(finish(service().payerCreditPartiel(awa, above)));
    EXPECT_EQ(above.errors, QStringList{T("amount_exceeds_total_credits")});
    EXPECT_EQ(above.errorTitles, QStringList{T("amount_exceeds_total")});

    // A user without the right to take payments.
    const Utilisateur noRight = makeUser("U3", "Cheick", QString("GestionnaireStock"));
    // Makes sure the role really lacks the right; if it were ever granted, the refusal below would
    // no longer test it.
    ASSERT_FALSE(noRight.can(UserAction::effectuerDesPaiements, builtInRolePermissions()));
    // Same database, store, clock and guard as the usual till; only the signed-in user differs, so
    // the refusal comes from that user.
    const CashDevice other{till.db, till.store, [noRight] { return std::optional<Utilisateur>(noRight); }, till.clock, till.guard};
    FakePresenter refused;
    refused.pays = FakePresenter::Pay{4000};
    EXPECT_FALSE(finish(CreditRepayment(other, writer, shop).payerCreditPartiel(awa, refused)));
    EXPECT_EQ(refused.errors, QStringList{T("action_not_permitted")});

    // A customer without credit.
    Customer moussa;
    moussa.id = "c9";
    FakePresenter nothing;
    // Here the refusal comes before the modal: with nothing to pay, the cashier is not asked for
    // an amount.
    EXPECT_FALSE(finish(service().payerTousLesCredits(moussa, nothing)));
    EXPECT_EQ(nothing.errors, QStringList{T("no_credit_to_pay_for_client")});
    EXPECT_FALSE(nothing.modal);

    // Lets pending work finish first, so that a write arriving late would still show in the checks
    // below.
    settle();
    EXPECT_EQ((std::vector<qint64>{credit("o1"), credit("o2"), credit("o3")}), (std::vector<qint64>{3000, 2000, 5000}));
    EXPECT_TRUE(transactions().empty());
    EXPECT_TRUE(tags.empty());
}

TEST_F(CreditRepaymentTest, ARefusedCommitIsToldAndNotShownAsPaid) {
    openSession();
    put("o1", orderMap("N1", 1, 5000));
    const Commande order = Commande::fromJson("o1", stored("o1"), world.clock);
    // The order is gone from the database when the payment is written: the batch is refused.
    await(world.db().collection("commandes").doc("o1").remove());
    // Built without the recording commit function, so the payment goes through SaleWrite's own way
    // of committing.
    const CreditRepayment real(till, std::make_shared<const SaleWrite>(world.db(), world.kv(), world.clock, session,
                                                                       world.guard()),
                               shop);
    FakePresenter p;
    p.pays = FakePresenter::Pay{2000};
    EXPECT_FALSE(finish(real.payerCredit(order, p)));
    ASSERT_EQ(p.errors.size(), 1);
    EXPECT_TRUE(p.errors[0].startsWith(T("payment_error") + ": ")) << p.errors[0].toStdString();
    // The text has to be longer than its prefix, so the reason for the failure is shown with it.
    EXPECT_GT(p.errors[0].size(), (T("payment_error") + ": ").size());
    EXPECT_TRUE(p.successes.isEmpty());
    EXPECT_TRUE(p.paidCalls.empty());
    settle();
    // The session is open and readable, so an empty list means that the refused payment brought no
    // cash in.
    EXPECT_TRUE(transactions().empty());
}

TEST_F(CreditRepaymentTest, TwoTillsPayingTheSameCustomerAtOnceBothCount) {
    openSession();
    put("o1", orderMap("N1", 1, 5000));
    const CreditRepayment s = service();
    // Both confirm on the same read, before either is written.
    const std::vector<CreditRepayment::CreditOrder> read = finish(s.creditOrders(awa));
    ASSERT_EQ(read.size(), 1u);
    // Called directly with the shared read, since going through the modal would let each payment
    // read the orders for itself.
    auto first = s.confirmSpread(awa, read, 3000, "Cash", {});
    auto second = s.confirmSpread(awa, read, 2000, "Orange Money", {});
    EXPECT_TRUE(finish(std::move(first)).success);
    EXPECT_TRUE(finish(std::move(second)).success);
    settle();
    const Map o = stored("o1");
    // 5000 - 3000 - 2000 = 0 holds only if the writes are relative to the stored value. Writing
    // totals worked out from the shared read would leave 2000 or 3000, whichever came last.
    EXPECT_EQ(o.value("credit"), Value(0));
    EXPECT_EQ(o.value("montant_payer"), Value(10000));
    // Both entries must survive too: the second payment adds to the list and does not replace it.
    EXPECT_EQ(o.value("paiements").toArray().size(), 2u);
    EXPECT_EQ(transactions().size(), 2u);
}

TEST_F(CreditRepaymentTest, OfflineAPaymentCountsAsDoneAndIsSentLater) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>(const CreditRepayment&, FakePresenter&)> pay;
        qint64 amount;
        std::vector<qint64> credits;  // o1, o2, o3 after
    };
    // Turns the single order's optional result into the bool that the other two payments return,
    // so that all three fit one table. It captures nothing, so its coroutine does not depend on
    // the closure staying alive.
    const auto present = [](QCoro::Task<std::optional<Commande>> paying) -> QCoro::Task<bool> {
        co_return (co_await paying).has_value();
    };
    const std::vector<Case> cases = {
        {"spread", [this](const CreditRepayment& s, FakePresenter& p) { return s.payerCreditPartiel(awa, p); }, 4000, {0, 1000, 5000}},
        {"one order",
         [this, present](const CreditRepayment& s, FakePresenter& p) {
             // Read when the case runs, which is after the connection is cut, so the order comes
             // from what the device already holds.
             return present(s.payerCredit(Commande::fromJson("o2", stored("o2"), world.clock), p));
         },
         2000, {3000, 0, 5000}},
        {"all", [this](const CreditRepayment& s, FakePresenter& p) { return s.payerTousLesCredits(awa, p); }, 10000, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld::kv().remove(LocalKeys::caisse);
        world.clock.advance(24 * 3600 * 1000);  // a session of its own each day
        openSession();
        putThree();
        // Cut only after the session is open and the orders are stored, because the payment has to
        // find both on the device.
        world.faulty->setReachable(false);
        FakePresenter p;
        p.pays = FakePresenter::Pay{c.amount};
        EXPECT_TRUE(finish(c.pay(service(), p))) << p.errors.join(", ").toStdString();
        EXPECT_EQ(p.successes.size(), 1);
        settle();
        const auto cached = [this](const QString& id) {
            return await(world.db().collection("commandes").doc(id).get(docdb::Source::Cache)).data().value("credit").toInt();
        };
        // First the device's own copy: the new credits must show before anything has been sent.
        EXPECT_EQ((std::vector<qint64>{cached("o1"), cached("o2"), cached("o3")}), c.credits);
        world.faulty->setReachable(true);
        world.clock.advance(2000);
        // The clock is moved on and the queue watched until it is empty; reading the engine
        // earlier could still give the old credits.
        EXPECT_TRUE(waitUntil([&] { return world.faulty->pendingCommits() == 0; }, "the queued commits sent"));
        const auto sent = [this](const QString& id) {
            return await(world.local->getDocument("commandes/" + id, docdb::Source::Default)).data().value("credit").toInt();
        };
        // Then the engine behind the connection, which must hold the same figures. An increment
        // sent twice would take o2 below 1000 in the first case.
        EXPECT_EQ((std::vector<qint64>{sent("o1"), sent("o2"), sent("o3")}), c.credits);
        const auto txs = transactions();
        // Sending later must not record the cash a second time.
        ASSERT_EQ(txs.size(), 1u);
        EXPECT_EQ(txs[0].amount, c.amount);
    }
}

TEST_F(CreditRepaymentTest, AnArchiveIsPaidWithoutCashAndStopsAtTheFirstRefusal) {
    // No session: an archive's payments move no cash.
    std::vector<Commande> archived;
    // The second order has an empty id and gets no stored row, so it cannot be paid. It sits
    // between two valid ones to show where the spread stops.
    for (const auto& [id, days, credit] : std::vector<std::tuple<QString, int, qint64>>{{"o1", 3, 3000}, {"", 2, 2000}, {"o3", 1, 5000}}) {
        const Map snapshot = orderMap("A" + id, days, credit);
        archived.push_back(Commande::fromJson(id, snapshot, world.clock));
        // The payment goes by the archive's stored row.
        if (!id.isEmpty())
            await(world.db().doc("currency_change_archives/X1/ventes_credit/" + id).set(Map{{"commande_id", id}, {"credit", credit}, {"snapshot", snapshot}}));
    }
    const CreditRepayment s = service(CreditRepayment::Archive{"X1", archived});

    FakePresenter p;
    p.pays = FakePresenter::Pay{10000};
    // Partial success counts as failure: o1's 3000 is paid, the order without an id is refused,
    // and the result is false although one row has changed.
    EXPECT_FALSE(finish(s.payerCreditPartiel(awa, p)));
    ASSERT_TRUE(p.modal);
    EXPECT_EQ(p.modal->amount, 10000) << "the archive's spread proposes the total";
    ASSERT_EQ(p.errors.size(), 1);
    EXPECT_EQ(p.errors[0], T("error") + QString(" (1 commande payée)"));
    EXPECT_EQ(p.paidCalls, std::vector<bool>{true}) << "the order paid before the refusal shows";
    settle();
    const auto row = [this](const QString& id) {
        return await(world.db().doc("currency_change_archives/X1/ventes_credit/" + id).get());
    };
    EXPECT_EQ(row("o1").data().value("credit"), Value(0));
    EXPECT_EQ(row("o3").data().value("credit"), Value(5000)) << "the loop stopped";
    // An archive's payments do not go through the shop's sale batches, so the writer's commit
    // function is not called.
    EXPECT_TRUE(tags.empty());

    FakePresenter one;
    one.pays = FakePresenter::Pay{2000};
    // o3 was not reached by the spread, so it still owes 5000 and 2000 leaves 3000. Its success
    // text and title are not the ones used for an order of the shop.
    const std::optional<Commande> paid = finish(s.payerCredit(archived[2], one));
    ASSERT_TRUE(paid) << one.errors.join(", ").toStdString();
    EXPECT_EQ(paid->credit, 3000);
    EXPECT_EQ(one.successes, QStringList{T("payment_successful")});
    EXPECT_EQ(one.successTitles, QStringList{T("payment_success_title")});
    EXPECT_TRUE(tags.empty());
}
