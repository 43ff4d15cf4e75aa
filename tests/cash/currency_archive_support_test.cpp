/*
 * Checks how the rows of a currency archive become orders, customers and sessions, what figures
 * are drawn from them, and how a payment on an archived credit changes a row. The reading tests
 * feed rows through a loader or straight into the row converters; the payment tests store a row,
 * pay on it and read the stored row again. A row holds figures beside a snapshot of the record.
 * Reading lets the row's figures win over the snapshot's, so a payment has to update both for the
 * screens and the stored order to agree.
 */
#include "cash/currency_archive_support.h"

#include "cash_world.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "roles/default_role_permissions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// Takes the rows by value: a coroutine keeps its parameters in its own frame, so the task does not
// depend on the caller's array.
QCoro::Task<Array> rowsTask(Array rows) { co_return rows; }
CurrencyArchiveSupport::RowsLoader loaderOf(Array rows) {
    // A plain lambda that passes a copy on, not a coroutine itself. A coroutine lambda would reach
    // its captures through the closure, which would then have to outlive the task. The archive id
    // is ignored, so the same rows come back for whatever id is asked.
    return [rows](QString) { return rowsTask(rows); };
}

// An archive's credit orders come in the rows' order; each row's credit, moved by the payments
// made on the archive, stands over its snapshot's unless it is null.
TEST(CurrencyArchiveOrders, RowsReadInOrderWithTheRowsCredit) {
    TestWorld world;
    const Map snapshot{{"numero_commande", "A-1"}, {"credit", 900}, {"montant_total", 1000}};
    // The four rows cover the ways a credit is chosen: 400 stands over the snapshot's 900, a
    // missing credit leaves the snapshot's 50, a null one leaves 900, and 0 is a value like any
    // other, so it wins over 900. The second row has no commande_id and gives an order with an
    // empty id.
    const Array rows{
        Map{{"commande_id", "c2"}, {"credit", 400}, {"snapshot", snapshot}},
        Map{{"snapshot", Map{{"numero_commande", "A-2"}, {"credit", 50}}}},
        Map{{"commande_id", "c3"}, {"credit", Value()}, {"snapshot", snapshot}},
        Map{{"commande_id", "c1"}, {"credit", 0}, {"snapshot", snapshot}},
    };
    QString asked;
    // Records the id it is called with, to show that the archive id reaches the loader unchanged.
    const auto loader = [&](QString id) -> QCoro::Task<Array> {
        asked = id;
        co_return rows;
    };
    const std::vector<Commande> orders = await(CurrencyArchiveSupport::loadCommandes(loader, "arch-1", world.clock));
    EXPECT_EQ(asked, "arch-1");
    struct Expected {
        QString id, numero;
        qint64 credit;
    };
    const std::vector<Expected> expected = {{"c2", "A-1", 400}, {"", "A-2", 50}, {"c3", "A-1", 900}, {"c1", "A-1", 0}};
    ASSERT_EQ(orders.size(), expected.size());
    // Compares by position, since the order of the rows is part of what is promised: c2, the one
    // without id, c3, c1.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(orders[i].id, expected[i].id) << i;
        EXPECT_EQ(orders[i].numeroCommande, expected[i].numero) << i;
        EXPECT_EQ(orders[i].credit, expected[i].credit) << i;
    }
    // With no loader at all the result is an empty list, the same as for an archive without rows.
    EXPECT_TRUE(await(CurrencyArchiveSupport::loadCommandes({}, "arch-1", world.clock)).empty());
    EXPECT_TRUE(await(CurrencyArchiveSupport::loadCommandes(loaderOf({}), "arch-1", world.clock)).empty());
}

// A damaged archive fails its load with the row's error rather than showing less than it holds.
TEST(CurrencyArchiveOrders, ADamagedRowFailsEveryLoad) {
    TestWorld world;
    const Map goodOrder{{"commande_id", "c1"}, {"credit", 400}, {"snapshot", Map{{"numero_commande", "A-1"}}}};
    const Map goodCustomer{{"client_id", "k1"}, {"snapshot", Map{{"nom", "Fatou"}}}};
    const Map goodSession{{"caisse_id", "s1"}, {"snapshot", Map{{"date_only", 20260115}, {"initialAmount", 5000}}}};
    struct Damage {
        const char* what;
        Value row;
    };
    // The first row carries the id fields of all three kinds, so one table of damages serves each
    // reader and the missing snapshot is the only thing wrong with it.
    const std::vector<Damage> damages = {
        {"no snapshot", Map{{"commande_id", "x"}, {"client_id", "x"}, {"caisse_id", "x"}}},
        {"a text snapshot", Map{{"commande_id", "x"}, {"snapshot", "oops"}}},
        {"a list snapshot", Map{{"commande_id", "x"}, {"snapshot", Array{1, 2}}}},
        {"not a row", Value("not a row")},
    };
    using Load = std::function<void(const Array&)>;
    struct Reader {
        const char* name;
        Map good;  // a sound row before the damaged one
        Load load;
    };
    // Wraps the three loads behind one signature. Their results are dropped, as only success or
    // the error raised counts here.
    const std::vector<Reader> readers = {
        {"orders", goodOrder, [&](const Array& rows) { (void)await(CurrencyArchiveSupport::loadCommandes(loaderOf(rows), "a", world.clock)); }},
        {"customers", goodCustomer, [&](const Array& rows) { (void)await(CurrencyArchiveSupport::loadClients(loaderOf(rows), "a")); }},
        {"sessions", goodSession, [&](const Array& rows) { (void)await(CurrencyArchiveSupport::loadCaisses(loaderOf(rows), "a", world.clock)); }},
    };
    for (const Reader& r : readers) {
        // Loads the sound row alone first, so a failure in the loop below can only come from the
        // damaged row added to it.
        EXPECT_NO_THROW(r.load(Array{r.good})) << r.name;
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(r.name) + ": " + d.what);
            try {
                r.load(Array{r.good, d.row});
                // Reached only when nothing was thrown. An exception of another type is not caught
                // here and fails the test as well.
                ADD_FAILURE() << "the load succeeded";
            } catch (const records::RecordError& e) {
                // Each of the twelve pairs of reader and damage must name the snapshot as the bad
                // field, even when the row itself is only a text.
                EXPECT_EQ(e.field(), "snapshot");
                EXPECT_EQ(e.messageKey(), records::ErrorKeys::invalidField);
            }
        }
    }
    // A snapshot that is a map but not a readable order fails too, with the order's own error.
    EXPECT_THROW(CurrencyArchiveSupport::commandesFromRows(Array{goodOrder, Map{{"snapshot", Map{{"numero_commande", Array{"x"}}}}}},
                                                           world.clock),
                 records::RecordError);
}

// A customer's archived voucher and balance stand over the snapshot's, unless they are null.
TEST(CurrencyArchiveCustomers, RowFiguresStandOverTheSnapshotsUnlessNull) {
    // The voucher has two names: bon_achat on the row, carte_reduction in the snapshot. Both end
    // up in carteReduction, so k1 gets the row's 1000 while k2, whose row has null, gets the
    // snapshot's 300.
    const Map snapshot{{"nom", "Fatou"}, {"carte_reduction", 300}, {"solde_compte", 800}};
    const std::vector<Customer> customers = CurrencyArchiveSupport::customersFromRows(Array{
        Map{{"client_id", "k1"}, {"bon_achat", 1000}, {"solde_compte", 2500}, {"snapshot", snapshot}},
        Map{{"client_id", "k2"}, {"bon_achat", Value()}, {"solde_compte", Value()}, {"snapshot", snapshot}},
        Map{{"snapshot", snapshot}},
    });
    ASSERT_EQ(customers.size(), 3u);
    EXPECT_EQ(customers[0].id, "k1");
    EXPECT_EQ((std::pair{customers[0].carteReduction, customers[0].soldeCompte}), (std::pair<qint64, qint64>{1000, 2500}));
    EXPECT_EQ((std::pair{customers[1].carteReduction, customers[1].soldeCompte}), (std::pair<qint64, qint64>{300, 800}));
    // A row without client_id is still kept, with an empty id.
    EXPECT_EQ(customers[2].id, "");
}

// Builds an order whose figures agree by default: 1000 paid, and a total of credit + 1000. An
// empty client gives a null client field, and daysAgo sets the order date back from now.
Map orderSnapshot(const QString& numero, qint64 credit, const QString& client, bool proFormat, int daysAgo, const QDateTime& now,
                  Map extra = {}) {
    Map m{{"numero_commande", numero},
          {"credit", credit},
          {"montant_total", credit + 1000},
          {"montant_payer", 1000},
          {"pro_format", proFormat},
          {"client", client.isEmpty() ? Value() : Value(Map{{"id", client}, {"nom", "Client " + client}})},
          {"boutique", Map{{"id", "B1"}}},
          {"date_commande", docdb::Timestamp::fromDateTime(now.addDays(-daysAgo))}};
    // Applied last, so an entry of extra replaces a default. Nothing is recomputed: a test that
    // changes the total or the amount paid must choose figures that agree with the credit.
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

// The customer screen's figures: pro-formas and orders owing less than 1 hold no credit, the
// balances' card only when the shop keeps accounts.
TEST(CurrencyArchiveCustomers, StatsAndCreditLeaveProFormasOut) {
    TestWorld world;
    const QDateTime now = world.clock.now();
    std::vector<Commande> orders;
    const auto add = [&](const QString& id, qint64 credit, const QString& client, bool proFormat, int daysAgo) {
        orders.push_back(Commande::fromJson(id, orderSnapshot("N-" + id, credit, client, proFormat, daysAgo, now), world.clock));
    };
    // Added out of date order, so the newest-first result has to come from sorting. The pro-forma
    // is the newest of k1's orders and has the largest credit, so counting it by mistake would
    // show in both the list and the sum.
    add("o1", 2000, "k1", false, 3);
    add("o2", 1500, "k1", false, 1);
    add("pf", 9000, "k1", true, 0);
    add("o3", 0, "k1", false, 2);
    add("o4", 700, "k2", false, 0);
    QStringList ids;
    for (const Commande& c : CurrencyArchiveSupport::commandesForClient("k1", orders)) ids << c.id;
    EXPECT_EQ(ids, (QStringList{"o2", "o3", "o1"})) << "newest first, the pro-forma left out";
    // Credit is 2000 + 1500 = 3500 over 2 orders. Order o3 owes nothing, so it is in the
    // customer's list above but not in this count.
    EXPECT_EQ(CurrencyArchiveSupport::creditInfoForClient("k1", orders), (CustomerCreditInfo{3500, 2}));

    std::vector<Customer> customers{Customer::fromJson("k1", Map{{"nom", "A"}, {"carte_reduction", 100}, {"solde_compte", 4000}}),
                                    Customer::fromJson("k2", Map{{"nom", "B"}, {"carte_reduction", 250}, {"solde_compte", 1000}})};
    // Expected amounts go through the same formatter as the cards, so the test holds the sums and
    // not the way money is written.
    const auto money = [](qint64 v) { return Money::moneyFormat(Value(v), "GNF"); };
    const auto tr = [](const char* k) { return AppTranslations::tr(QString::fromLatin1(k)); };
    const std::vector<StatCardItem> withAccounts = CurrencyArchiveSupport::clientStats(customers, orders, true, "GNF");
    // Remaining credit adds k2's order too: 2000 + 1500 + 700 = 4200. Balances give 4000 + 1000 =
    // 5000 and vouchers 100 + 250 = 350.
    const std::vector<std::pair<QString, QString>> expected = {{tr("total_clients"), "2"},
                                                               {tr("remaining_credit"), money(4200)},
                                                               {tr("compte_client_balance"), money(5000)},
                                                               {tr("client_stat_vouchers"), money(350)}};
    ASSERT_EQ(withAccounts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(withAccounts[i].titre, expected[i].first) << i;
        EXPECT_EQ(withAccounts[i].value, expected[i].second) << i;
    }
    // Without accounts the balance card is absent, not blank, so the voucher card moves from index
    // 3 to index 2. Code that picks a card by position has to allow for that.
    const std::vector<StatCardItem> without = CurrencyArchiveSupport::clientStats(customers, orders, false, "GNF");
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(without[1].titre, tr("remaining_credit"));
    EXPECT_EQ(without[2].titre, tr("client_stat_vouchers"));
}

// The order screen's figures count every archived order, pro-formas included.
TEST(CurrencyArchiveOrders, SummaryCountsEveryOrder) {
    TestWorld world;
    const QDateTime now = world.clock.now();
    const Map line{{"produit", Map{{"id", "p1"}, {"prix_achat", 400}, {"prix_vente", 1000}}}, {"quantite", 2}, {"prix_unitaire", 1000}};
    const std::vector<Commande> orders = {
        // profit 2 × (1000 − 400) − 100 of discount paid by voucher
        Commande::fromJson("o1", orderSnapshot("N-1", 500, "k1", false, 0, now,
                                               {{"lignes", Array{line}}, {"reduction", 100}, {"reduction_source", "bon_achat"}}),
                           world.clock),
        Commande::fromJson("pf", orderSnapshot("N-2", 3000, "k1", true, 0, now, {{"montant_total", 3000}, {"montant_payer", 0}}),
                           world.clock),
        // refunded above what was paid: adds nothing to what was cashed
        Commande::fromJson("o3", orderSnapshot("N-3", 0, "", false, 0, now,
                                               {{"montant_total", 800}, {"montant_payer", 800}, {"montant_rembourse_sav", 900}}),
                           world.clock),
    };
    // Credit is 500 + 3000 + 0 = 3500, the pro-forma's share included, unlike in the customer
    // figures. Only o1 has a reduction, and its source is bon_achat, hence one voucher order and
    // 100 in reductions.
    CurrencyArchiveSupport::CommandeArchiveSummary expected;
    expected.count = 3;
    expected.bonAchatCount = 1;
    expected.totalCredit = 3500;
    expected.totalReduction = 100;
    expected.totalBenefice = 0;
    expected.totalEncaisse = 0;
    expected.totalFacture = 0;
    // Profit, cash and invoiced totals are summed from the orders' own methods, so the summary
    // must agree with what each order reports for itself.
    for (const Commande& c : orders) {
        expected.totalBenefice += c.getBenefice(&c.boutique);
        expected.totalEncaisse += c.montantPayeNet();
        expected.totalFacture += c.montantTtcNet();
    }
    // Ties the loop above to known numbers; without these two checks, an error in the orders'
    // methods would appear on both sides of the comparison and go unseen.
    EXPECT_EQ(orders[0].getBenefice(&orders[0].boutique), 1100);
    EXPECT_EQ(expected.totalEncaisse, 1000) << "o1's 1000, the pro-forma's 0, o3's refund floored at 0";
    EXPECT_EQ(CurrencyArchiveSupport::summarizeCommandes(orders), expected);
    EXPECT_EQ(CurrencyArchiveSupport::summarizeCommandes({}), CurrencyArchiveSupport::CommandeArchiveSummary{});
}

// Payments on an archive's credit, from a till signed in with the payment right; the row is
// what the payment reads, so each test stores it first.
class ArchiveCreditPaymentTest : public ::testing::Test {
protected:
    // Declared first because the till below is built from it.
    TestWorld world;
    Utilisateur cashier = makeUser("U1", "Awa", RoleNames::caissier);
    // Built before SetUp signs the cashier in, so the till relies on the user being looked up when
    // it acts and not when it is made.
    CashDevice till = signedInTill(world);

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(cashier);
    }
    // The X1 and ventes_credit parts must match what pay() and reloaded() use, or the tests would
    // store one row and pay or read another.
    static QString rowPath(const QString& id) { return "currency_change_archives/X1/ventes_credit/" + id; }
    Map row(const QString& id) { return await(world.db().doc(rowPath(id)).get()).data(); }
    // The order as the archive's engine stores it: the row's figures beside the snapshot.
    Commande archive(const QString& id, qint64 credit, Map extra = {}) {
        // The order returned is parsed from the snapshot as first stored. Later payments do not
        // change it, which lets a test use it as an outdated screen copy.
        const Map snapshot = orderSnapshot("N-" + id, credit, "k1", false, 1, world.clock.now(), extra);
        await(world.db().doc(rowPath(id)).set(Map{{"commande_id", id}, {"credit", credit}, {"montant_payer", 1000},
                                                  {"montant_total", credit + 1000}, {"numero_commande", "N-" + id},
                                                  {"snapshot", snapshot}}));
        return Commande::fromJson(id, snapshot, world.clock);
    }
    // The id comes from the amount alone, so two payments of the same amount share an id. The
    // pourboire key is left out when there is no tip.
    Map entry(qint64 amount, qint64 tip = 0, const QString& method = "Cash") {
        Map e{{"id", "p-" + QString::number(amount)}, {"montant", amount}, {"methode", method},
              {"date_paiement", docdb::Timestamp::fromDateTime(world.clock.now())}};
        if (tip > 0) e.insert("pourboire", tip);
        return e;
    }
    // Of the order only the id is handed over, so its credit and payments as the caller sees them
    // cannot influence the result.
    CurrencyArchiveSupport::CreditPaymentOutcome pay(const CashDevice& on, const Commande& order, qint64 amount, qint64 tip = 0) {
        return await(CurrencyArchiveSupport::processArchiveCreditPayment(on, "X1", order.id, entry(amount, tip), amount, tip));
    }
    // Reads through rowsOf, the loader over the database, so what a payment stored is seen the way
    // the archive screens' loads see it.
    std::vector<Commande> reloaded() {
        return await(CurrencyArchiveSupport::loadCommandes(CurrencyArchiveSupport::rowsOf(world.db(), world.guard(), "ventes_credit"),
                                                           "X1", world.clock));
    }
};

TEST_F(ArchiveCreditPaymentTest, APaymentOfTheWholeCreditClearsItFromTheCustomersCredit) {
    const Commande order = archive("o1", 5000, {{"note", "kept"}});
    const auto r = pay(till, order, 5000);
    ASSERT_TRUE(r.success) << r.error.toStdString();
    // Paying 5000 on a credit of 5000 is allowed: the limit is the credit itself. The amount paid
    // goes from 1000 to 1000 + 5000 = 6000.
    EXPECT_EQ(r.nouveauCredit, 0);
    EXPECT_EQ(r.nouveauMontantPaye, 6000);
    // Must hold before the order is dereferenced below, hence an assertion that stops the test.
    ASSERT_TRUE(r.order);
    EXPECT_EQ(r.order->credit, 0);
    EXPECT_EQ(r.order->methodes, QStringList{"Cash"});

    // The figures are stored twice, on the row and in its snapshot. A row left at 5000 would win
    // over the snapshot's 0 at the next load and show the credit as still owed.
    const Map stored = row("o1");
    EXPECT_EQ(stored.value("credit"), Value(0));
    EXPECT_EQ(stored.value("montant_payer"), Value(6000));
    EXPECT_EQ(stored.value("montant_total"), Value(6000));
    EXPECT_EQ(stored.value("numero_commande"), Value("N-o1")) << "the row's other fields are kept";
    const Map snapshot = stored.value("snapshot").toMap();
    EXPECT_EQ(snapshot.value("credit"), Value(0));
    EXPECT_EQ(snapshot.value("paiements").toArray().size(), 1u);
    EXPECT_EQ(snapshot.value("note"), Value("kept")) << "the snapshot's own fields are kept";
    EXPECT_FALSE(await(world.db().doc("commandes/o1").get()).exists()) << "the live order is not written";

    const std::vector<Commande> orders = reloaded();
    EXPECT_EQ(CurrencyArchiveSupport::creditInfoForClient("k1", orders), (CustomerCreditInfo{0, 0}));
    // The cards are made even without customers; index 1 is the remaining credit.
    const std::vector<StatCardItem> cards = CurrencyArchiveSupport::clientStats({}, orders, false, "GNF");
    EXPECT_EQ(cards[1].value, Money::moneyFormat(Value(0), "GNF"));
}

TEST_F(ArchiveCreditPaymentTest, RefusalsWriteNothing) {
    const Commande order = archive("o1", 3000);
    Commande noId = order;
    noId.id.clear();
    Commande unknown = order;
    unknown.id = "elsewhere";
    // Works on the same documents as the cashier's till, so the refusal can only come from the
    // role's rights and not from a row it cannot see.
    const CashDevice seller = secondTill(world.local, makeUser("U2", "Binta", RoleNames::commerciale), world.clock, world.guard());
    struct Case {
        const char* what;
        const CashDevice* on;
        Commande order;
        qint64 amount;
        QString error;
    };
    // With 3000 owed, 3001 is the smallest whole amount above the credit. The rows without id and
    // outside the archive both give the general error, as there is no stored row to pay on.
    const std::vector<Case> cases = {
        {"above the credit", &till, order, 3001, "amount_exceeds_remaining"},
        {"zero", &till, order, 0, "invalid_amount"},
        {"negative", &till, order, -500, "invalid_amount"},
        {"without the payment right", &seller, order, 1000, "access_denied"},
        {"without id", &till, noId, 1000, "error"},
        {"not in the archive", &till, unknown, 1000, "error"},
    };
    const Map before = row("o1");
    for (const Case& c : cases) {
        const auto r = pay(*c.on, c.order, c.amount);
        EXPECT_FALSE(r.success) << c.what;
        EXPECT_EQ(r.error, AppTranslations::tr(c.error)) << c.what;
        EXPECT_FALSE(r.order) << c.what;
    }
    // Compares the whole row once all six refusals are done, so a change to any field by one of
    // them would show.
    EXPECT_EQ(row("o1"), before);
    // A refused payment must not create the row it failed to find.
    EXPECT_FALSE(await(world.db().doc(rowPath("elsewhere")).get()).exists());
}

// A tip makes the order's tip the sum of its payments'; without one the stored tip stays.
TEST_F(ArchiveCreditPaymentTest, TipsAddToThoseOfEarlierPayments) {
    const Map earlier{{"id", "p0"}, {"montant", 1000}, {"methode", "Cash"}, {"pourboire", 200}};
    const Map tipped{{"paiements", Array{earlier}}, {"methodes", Array{"Cash"}}, {"pourboire", 200}};
    struct Case {
        qint64 tip;
        qint64 pourboire;
    };
    // Without a tip the stored 200 stays; with 500 the order's tip becomes 200 + 500 = 700.
    for (const Case c : {Case{0, 200}, Case{500, 700}}) {
        // Stores the row again for each case, so the second starts from one earlier payment and
        // does not build on the first case's result.
        const Commande order = archive("o1", 4000, tipped);
        const auto r = pay(till, order, 1000, c.tip);
        ASSERT_TRUE(r.success) << r.error.toStdString();
        const Map snapshot = row("o1").value("snapshot").toMap();
        EXPECT_EQ(snapshot.value("pourboire"), Value(c.pourboire)) << c.tip;
        EXPECT_EQ(snapshot.value("paiements").toArray().size(), 2u);
        // One method is kept per payment, in step with paiements, so paying twice in cash lists
        // Cash twice.
        EXPECT_EQ(snapshot.value("methodes"), Value(Array{"Cash", "Cash"}));
        EXPECT_EQ(r.order->pourboire, c.pourboire) << "the order returned is the one stored";
    }
}

// What a till holds may be behind the archive: the payment goes by the stored row, so a credit
// already collected elsewhere is not collected twice and no earlier payment is overwritten.
TEST_F(ArchiveCreditPaymentTest, TheStoredCreditIsWhatIsPaid) {
    const Commande shown = archive("o1", 5000);
    const CashDevice tillB = secondTill(world.local, cashier, world.clock, world.guard());

    // The row goes from 5000 to 3000 here and to 2000 with the next payment, while the amount paid
    // reaches 1000 + 2000 + 1000 = 4000. Working from the outdated copy, the second payment would
    // leave a credit of 4000 and a paid amount of 2000.
    ASSERT_TRUE(pay(till, shown, 2000).success);
    const auto second = pay(till, shown, 1000);  // the same screen copy, not reloaded
    ASSERT_TRUE(second.success) << second.error.toStdString();
    EXPECT_EQ(second.nouveauCredit, 2000);
    EXPECT_EQ(second.nouveauMontantPaye, 4000);
    EXPECT_EQ(row("o1").value("snapshot").toMap().value("paiements").toArray().size(), 2u) << "the first payment is kept";

    ASSERT_TRUE(pay(tillB, shown, 2000).success) << "the second till collects what is left";
    // The copy still shows 5000 owed, but the stored credit is 0, so the amount is above what
    // remains.
    const auto again = pay(till, shown, 2000);
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.error, AppTranslations::tr("amount_exceeds_remaining"));
    const Map stored = row("o1");
    EXPECT_EQ(stored.value("credit"), Value(0));
    EXPECT_EQ(stored.value("montant_payer"), Value(6000));
    // The first and third payments have the same id, p-2000, and both are kept: entries are added
    // to the list, not matched by id.
    EXPECT_EQ(stored.value("snapshot").toMap().value("paiements").toArray().size(), 3u);
}

}  // namespace
