// A lease's payments and unpaid invoices: each a sales order of the shop written with its
// transaction in the sale writer's one batch, outside stock and the till.
#include "real_estate_fixture.h"

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "foundation/local_keys.h"
#include "orders/commande_keys.h"
#include "orders/order_filters.h"
#include "real_estate/contrat_location.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immobilier_facture_service.h"
#include "real_estate/immobilier_paiement_service.h"
#include "real_estate/immobilier_recu_options.h"
#include "sale/sale_write.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace PK = CommandeKeys;

QDateTime payAt(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Records what the service asks of the calling view.
class RecordingOptions : public ImmobilierRecuOptions {
public:
    // Tests set this to false to play a view the user has left before the receipt is ready.
    bool shown = true;
    int waitsClosed = 0;
    QStringList errors;
    std::vector<std::optional<Commande>> sheets;
    bool stillShown() const override { return shown; }
    void closeWait() override { ++waitsClosed; }
    void showError(const QString& title, const QString& message) override { errors << title + ": " + message; }
    // Keeps only the order, as an optional, so a test can tell a sheet opened without an order
    // from one that was not opened. The other arguments are dropped and the coroutine ends at
    // once.
    QCoro::Task<void> showOptions(Boutique, ContratLocation, qint64, QString, TransactionImmobiliere, std::optional<Commande> c) override {
        sheets.push_back(c);
        co_return;
    }
};

// Holds a lease of 12 months billed every 3, stored as C1, with a register already open. Helpers
// build the services on demand, and tests then read the stored documents back after settleWrites.
class ImmobilierPaiementTest : public RealEstateFixture {
protected:
    ImmobilierPaiementTest() {
        // The clock stands inside the first quarter of the lease. Payment dates, order dates and
        // the shop's list of the day all come from it, so a test moves time by setting it again.
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        lease.id = "C1";
        lease.reference = "CTR202500001";
        lease.dateDebut = payAt(2025, 1, 1);
        lease.dateFin = payAt(2026, 1, 1);
        lease.duree = 12;
        lease.periodicitePaiementMois = 3;
        // One period is worth 3 x 100,000 of rent plus 3 x 10,000 of charges, 330,000 in all. The
        // deposit of 300,000 is billed apart, before the first period.
        lease.loyerMensuel = 100000;
        lease.chargesMensuelles = 10000;
        lease.caution = 300000;
        lease.boutique = shop().toJson();
        lease.bien = Map{{"id", "P1"}, {"nom", "Villa Sow"}};
        lease.locataire = Map{{"id", "A1"}, {"nom", "Bah"}, {"prenom", "Awa"}, {"telephone", "622000000"}};
        set("contrats_location/C1", lease.toJson());
        // The register has to exist for cashTransactions, which dereferences what it reads from
        // the local key. EXPECT is used because GoogleTest's ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till)));
    }
    // Built by a member initialiser, before the constructor body runs, and shared by the services
    // that src hands out, so orders and transactions of a test go through the same writer.
    std::shared_ptr<const SaleWrite> writer =
        std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    CashDevice till = CashDevice::of(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    ContratLocation lease;

    ImmoSources src() {
        ImmoSources s = sources();
        s.saleWrite = writer;
        return s;
    }
    // A fresh service for each call. The temporary lives until the end of the full expression, and
    // await finishes the coroutine within it, so the service outlasts its own task; keeping the
    // task for later would break that.
    ImmobilierPaiementService payments() { return ImmobilierPaiementService(src()); }
    // Recomputed at each call, so a list taken before a payment is stale afterwards. Tests ask
    // again after settleWrites.
    std::vector<ProchainePeriodePaiement> periods() { return await(ImmobilierEcheanceService(src()).listPeriodesFacturables(lease)); }
    // Without a period the service chooses the next thing due: the deposit first, then the periods
    // in order. With one, it pays that period and reuses the pending transactions listed in it.
    ImmobilierPaiementService::Paiement pay(std::optional<ProchainePeriodePaiement> p, const QString& label = {}) {
        return await(payments().enregistrerProchaine(shop(), lease, world.clock.now(), "Espèces", p, label, {}));
    }
    Map order(const QString& id) { return get("commandes/" + id).data(); }
    // Reads the stored register again at each call instead of trusting the one opened in the
    // constructor, so an entry made by a payment would be counted.
    std::size_t cashTransactions() {
        return await(Caisse::read(TestWorld::kv().read(LocalKeys::caisse).toString(), till))->transactions.size();
    }
    QStringList lineNames(const Map& o) {
        QStringList out;
        for (const Value& l : o.value(PK::lignes).toArray()) out << l.toMap().value("produit").toMap().value("nom").toString();
        return out;
    }
};

// Makes two payments in a row: the deposit of 300,000, then the first quarter. Each leaves one
// order, which is why the shop's list and the final count both expect 2.
TEST_F(ImmobilierPaiementTest, APaymentIsAPaidOrderOfTheShopLinkedBothWays) {
    // The deposit first, one line.
    const auto deposit = pay(std::nullopt);
    settleWrites();
    EXPECT_EQ(deposit.transaction.type, TypeTransaction::caution);
    EXPECT_EQ(lineNames(order(*deposit.transaction.commandeId)), QStringList{"Caution - Villa Sow - CTR202500001"});

    const auto paid = pay(std::nullopt, "Janvier - Mars 2025");
    settleWrites();
    const QString txPath = "transactions_immobilieres/" + paid.transaction.id;
    // Three months in one payment: 3 x 100,000 of rent and 3 x 10,000 of charges give 330,000, and
    // the transaction keeps the parts beside the total.
    EXPECT_EQ(field(txPath, "montant"), Value(qint64(330000)));
    EXPECT_EQ(field(txPath, "montant_loyer"), Value(qint64(300000)));
    EXPECT_EQ(field(txPath, "montant_charges"), Value(qint64(30000)));
    const QString orderId = field(txPath, "commande_id").toString();
    // The order's id is derived from the transaction's, so writing the same payment again lands on
    // the same document instead of adding a second order.
    EXPECT_EQ(orderId, "immo_" + paid.transaction.id);
    const Map o = order(orderId);
    EXPECT_EQ(field(txPath, "numero_commande"), o.value(PK::numeroCommande));
    EXPECT_EQ(lineNames(o), (QStringList{"Loyer mensuel - Villa Sow - CTR202500001 (Janvier - Mars 2025)",
                                         "Charges mensuelles - Villa Sow - CTR202500001 (Janvier - Mars 2025)"}));
    EXPECT_EQ(o.value(PK::montantTotal), Value(qint64(330000)));
    EXPECT_EQ(o.value(PK::montantPayer), Value(qint64(330000)));
    // Credit is what remains due: 330,000 total less 330,000 paid. The unpaid invoice of the next
    // test shows the opposite case.
    EXPECT_EQ(o.value(PK::credit), Value(qint64(0)));
    EXPECT_EQ(o.value(PK::paiements).toArray().size(), 1);
    EXPECT_EQ(o.value(PK::status), Value(true));
    EXPECT_EQ(o.value(PK::origine), Value("immobilier"));
    // Together with the stock flag below, this keeps rent out of the shop's other books: no stock
    // mark is left on the order and the open register stays without transactions.
    EXPECT_EQ(o.value(PK::exclureCaisse), Value(true));
    EXPECT_EQ(o.value(PK::affecterStock), Value(false));
    EXPECT_EQ(o.value(PK::freeForm), Value(true));
    EXPECT_EQ(o.value(PK::transactionImmobiliereId), Value(paid.transaction.id));
    EXPECT_EQ(o.value(PK::contratLocationId), Value("C1"));
    // The order's client takes the tenant's first name and then the surname, joined in one field.
    EXPECT_EQ(o.value(PK::client).toMap().value("nom"), Value("Awa Bah"));
    EXPECT_FALSE(o.contains("stock_applied"));
    EXPECT_EQ(cashTransactions(), 0u);
    // The shop's order list shows both.
    const QDate today = world.clock.now().date();
    const auto listed = await(Commande::get(world.db(), shop(), std::pair{today, today}, false, OrderFilters{}).get());
    EXPECT_EQ(listed.size(), 2);

    // Written again under its id (a retried payment): still one order for the rent.
    await(ImmobilierFactureService(src()).creerDepuisPaiement(shop(), lease, world.clock.now(), "Espèces", 330000, {}, paid.transaction));
    settleWrites();
    // One order for the deposit and one for the rent; a third would mean the retry had created its
    // own.
    EXPECT_EQ(count("commandes"), 2);
}

TEST_F(ImmobilierPaiementTest, AnUnpaidInvoiceIsSettledByItsPayment) {
    // The deposit is still unpaid and takes index 0, so here the index equals the period number.
    // The check below guards that: once the deposit is settled, the positions shift.
    const auto period2 = periods()[2];
    ASSERT_EQ(period2.numeroPeriode, 2);
    const auto issued = await(payments().emettreFacturePourDepot(shop(), lease, period2, "Avril - Juin 2025"));
    settleWrites();
    const QString orderId = issued.commande.id;
    Map o = order(orderId);
    // Unpaid means status false, nothing paid, the whole 330,000 as credit, and neither a payment
    // nor a method on the order.
    EXPECT_EQ(o.value(PK::status), Value(false));
    EXPECT_EQ(o.value(PK::montantPayer), Value(qint64(0)));
    EXPECT_EQ(o.value(PK::credit), Value(qint64(330000)));
    EXPECT_TRUE(o.value(PK::paiements).toArray().empty());
    EXPECT_TRUE(o.value(PK::methodes).toArray().empty());
    // An invoice is dated the day it is issued, 5 March, even though its period only starts in
    // April.
    EXPECT_EQ(o.value(PK::dateCommande).toDateTime(), world.clock.now());
    EXPECT_EQ(field("transactions_immobilieres/" + issued.transaction.id, "commande_id"), Value(orderId));

    // preparerFacture on a linked transaction writes nothing.
    const auto linked = TransactionImmobiliere::fromJson(issued.transaction.id, get("transactions_immobilieres/" + issued.transaction.id).data());
    // The transaction read back already carries its order's id, so the same id comes back and the
    // count stays at 1.
    EXPECT_EQ(await(payments().preparerFacture(shop(), lease, {}, linked)).commandeId, orderId);
    settleWrites();
    EXPECT_EQ(count("commandes"), 1);

    // Moves to a later day so that the payment's date can be told from the issue date: the order's
    // day becomes 20250410, the year, month and day written as one number.
    world.clock.setNow(QDateTime(QDate(2025, 4, 10), QTime(9, 0)));
    // The list has to be taken again: period2 was read before the invoice existed and lacks its
    // transaction id. Without that id the payment would have no pending transaction to settle.
    const auto again = periods()[2];
    ASSERT_EQ(again.transactionIds, QStringList{issued.transaction.id});
    const auto paid = pay(again);
    settleWrites();
    // Settling updates the issued pair in place. A new transaction or order would leave the
    // invoice standing as a debt beside its payment.
    EXPECT_EQ(paid.transaction.id, issued.transaction.id);
    EXPECT_EQ(paid.commande.id, orderId);
    o = order(orderId);
    EXPECT_EQ(o.value(PK::status), Value(true));
    EXPECT_EQ(o.value(PK::montantPayer), Value(qint64(330000)));
    EXPECT_EQ(o.value(PK::credit), Value(qint64(0)));
    EXPECT_EQ(o.value(PK::paiements).toArray().size(), 1);
    EXPECT_EQ(o.value(PK::dateOnly), Value(qint64(20250410)));
    EXPECT_EQ(field("transactions_immobilieres/" + paid.transaction.id, "statut"), Value("Payé"));
    EXPECT_EQ(count("commandes"), 1);
    EXPECT_EQ(cashTransactions(), 0u);
}

// Rent and charges of period 1 start as two pending transactions, each with its own order. Paying
// the period replaces them with one transaction and one order, cancels the old transactions and
// deletes the old orders.
TEST_F(ImmobilierPaiementTest, RegroupedDueDatesLeaveOnlyTheNewOrder) {
    QStringList oldOrders;
    for (const QString id : {QStringLiteral("L"), QStringLiteral("C")}) {
        Map t{{"contrat", Map{{"id", "C1"}}}, {"boutique", Map{{"id", "B1"}}}, {"bien", lease.bien}, {"locataire", lease.locataire},
              {"type", id == "L" ? "Loyer" : "Charges"}, {"statut", "En Attente"}, {"montant", qint64(id == "L" ? 100000 : 20000)},
              {"numero_echeance", qint64(1)}, {"date_prevue", payAt(2025, 1, 1)}, {"reference", "TRX-" + id}};
        set("transactions_immobilieres/" + id, t);
        const auto linked = await(payments().preparerFacture(shop(), lease, {}, TransactionImmobiliere::fromJson(id, t)));
        oldOrders << *linked.commandeId;
    }
    settleWrites();
    ASSERT_EQ(count("commandes"), 2);
    const auto period1 = periods()[1];
    // Both transactions bear due number 1, so they are gathered under the same period.
    ASSERT_EQ(period1.transactionIds.size(), 2);
    const auto paid = pay(period1);
    settleWrites();
    EXPECT_EQ(field("transactions_immobilieres/L", "statut"), Value("Annulé"));
    EXPECT_EQ(field("transactions_immobilieres/C", "statut"), Value("Annulé"));
    // The sum comes from the pending transactions, 100,000 + 20,000, and not from the lease, whose
    // terms would give 330,000.
    EXPECT_EQ(field("transactions_immobilieres/" + paid.transaction.id, "montant"), Value(qint64(120000)));
    for (const QString& old : oldOrders) EXPECT_FALSE(get("commandes/" + old).exists()) << old.toStdString();
    EXPECT_EQ(count("commandes"), 1);
}

TEST_F(ImmobilierPaiementTest, APaidPaymentIsReversedByARefundThatKeepsBothAndBringsThePeriodBack) {
    pay(std::nullopt);  // the deposit
    const auto paid = pay(std::nullopt);
    settleWrites();
    // With the deposit and period 1 settled, period 2 heads the list. It is the starting point for
    // seeing period 1 come back after the refund.
    ASSERT_EQ(periods().front().numeroPeriode, 2);
    // Settled: neither alone nor among others is it deleted, nor reversed without a reason.
    EXPECT_EQ(refusalText([&] { await(payments().supprimer(shop(), paid.transaction)); }), ImmobilierPaiementService::paiementRegle);
    EXPECT_EQ(refusalText([&] { await(payments().supprimerEnMasse(shop(), {paid.transaction})); }),
              ImmobilierPaiementService::paiementRegle);
    // A reason made only of spaces counts as none.
    EXPECT_EQ(refusalText([&] { await(payments().rembourser(shop(), paid.transaction, "  ")); }), ImmobilierPaiementService::motifRequis);
    settleWrites();
    EXPECT_EQ(field("transactions_immobilieres/" + paid.transaction.id, "statut"), Value("Payé"));

    const TransactionImmobiliere refund = await(payments().rembourser(shop(), paid.transaction, "Erreur de locataire"));
    settleWrites();
    const Map original = get("transactions_immobilieres/" + paid.transaction.id).data();
    EXPECT_EQ(original.value("statut"), Value("Annulé"));
    // The cancelled payment's remarks quote the refund's reference, while the refund stores the
    // payment's id, so either can be traced from the other.
    EXPECT_TRUE(original.value("remarques").toString().contains(refund.reference));
    const Map back = get("transactions_immobilieres/" + refund.id).data();
    EXPECT_EQ(back.value("type"), Value("Remboursement"));
    EXPECT_EQ(back.value("montant"), original.value("montant"));
    EXPECT_EQ(back.value("transaction_remboursee_id"), Value(paid.transaction.id));
    // A refund carries no due number, so it cannot be taken for a payment of the period it gives
    // back.
    EXPECT_FALSE(back.contains("numero_echeance"));
    EXPECT_TRUE(get("commandes/" + paid.commande.id).exists());
    // Period 1 is due again because its payment is now cancelled. The deposit does not reappear,
    // since its own payment is untouched.
    EXPECT_EQ(periods().front().numeroPeriode, 1);
    EXPECT_EQ(cashTransactions(), 0u);
}

// Goes through three refusals and counts documents once at the end, so a write left behind by any
// of them would show.
TEST_F(ImmobilierPaiementTest, RefusalsWriteNothing) {
    ContratLocation done = lease;
    // No months and no deposit leave nothing to bill, which is reported as everything paid.
    done.duree = 0;
    done.caution = 0;
    EXPECT_EQ(refusalText([&] { await(payments().enregistrerProchaine(shop(), done, world.clock.now(), "Espèces", std::nullopt, {}, {})); }),
              ImmobilierPaiementService::toutPaye);
    // The transaction is marked paid but has no order id, the combination that preparerFacture
    // refuses to invoice.
    auto paidDeposit = TransactionImmobiliere::fromJson("X", Map{{"statut", "Payé"}, {"montant", qint64(1)}});
    EXPECT_EQ(refusalText([&] { await(payments().preparerFacture(shop(), lease, {}, paidDeposit)); }),
              ImmobilierPaiementService::payeeSansFacture);
    // Takes away the right to add payments and leaves the right to view. The same call would
    // otherwise record the deposit.
    signInWith({"consulterTransactionsImmobilieres"});
    EXPECT_EQ(refusalText([&] { pay(std::nullopt); }), ImmoErrors::permissionRefusee);
    settleWrites();
    EXPECT_EQ(count("commandes"), 0);
    EXPECT_EQ(count("transactions_immobilieres"), 0);
}

TEST_F(ImmobilierPaiementTest, TheInvoiceSheetOpensOnTheCallingViewWhileItIsShown) {
    RecordingOptions view;
    // The next item due is the deposit, so this sheet shows its order. The wait is closed once and
    // the returned transaction points to the same order.
    const auto tx = await(payments().enregistrerEtEmettreRecu(shop(), view, lease, world.clock.now(), "Espèces", std::nullopt, {}, {}));
    ASSERT_EQ(view.sheets.size(), 1u);
    ASSERT_TRUE(view.sheets.front());
    EXPECT_EQ(view.sheets.front()->id, *tx.commandeId);
    EXPECT_EQ(view.waitsClosed, 1);
    // A view that is gone gets neither a second sheet nor an error, although the payment call is
    // made just as before.
    view.shown = false;
    await(payments().enregistrerEtEmettreRecu(shop(), view, lease, world.clock.now(), "Espèces", std::nullopt, {}, {}));
    EXPECT_EQ(view.sheets.size(), 1u);
    EXPECT_TRUE(view.errors.isEmpty());
}

}  // namespace

namespace {

// Rent and charges are split into lines only when they add up to the amount: 300,000 + 30,000 =
// 330,000 gives two lines, but the same parts against 100,000 give a single combined one. Zero
// charges add no line, and absent parts fall back to one plain rent line.
TEST(ImmobilierFactureLines, OneLinePerPartOrOneForTheWhole) {
    ContratLocation lease;
    lease.reference = "CTR1";
    lease.bien = Map{{"nom", "Villa"}};
    struct Case {
        const char* what;
        std::optional<qint64> loyer, charges;
        qint64 montant;
        QStringList names;
    };
    for (const Case& c : std::vector<Case>{
             {"rent and charges", 300000, 30000, 330000, {"Loyer mensuel - Villa - CTR1 (T1)", "Charges mensuelles - Villa - CTR1 (T1)"}},
             {"no charges", 300000, 0, 300000, {"Loyer mensuel - Villa - CTR1 (T1)"}},
             {"parts that do not add up", 300000, 30000, 100000, {"Loyer + charges - Villa - CTR1 (T1)"}},
             {"no parts", std::nullopt, std::nullopt, 50000, {"Loyer - Villa - CTR1 (T1)"}},
         }) {
        TransactionImmobiliere tx;
        tx.id = "t1";
        tx.montantLoyer = c.loyer;
        tx.montantCharges = c.charges;
        QStringList names;
        // Whatever the split, the lines must add up to the amount asked for; otherwise the order's
        // total would differ from the payment.
        qint64 sum = 0;
        for (const auto& l : ImmobilierFactureService::buildLignes(lease, c.montant, "T1", tx, 1)) {
            names << l.nom;
            sum += l.montant;
        }
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(sum, c.montant) << c.what;
    }
}

}  // namespace
