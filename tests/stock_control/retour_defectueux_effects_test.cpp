// A recorded return's effects as the embedded store holds them after its one batch: the
// after-sales and replacement stock, the order's counters and refund, the cash paid out and the
// credit note's deposit; and the mends on lines, concurrency, the deposit's balance and the
// refund's session.
#include "ledger/cash_transaction_ids.h"
#include "retour_defectueux_fixture.h"
#include "stock_control/retour_defectueux_errors.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
using C = CompensationRetourDefectueux;

namespace {
// The tests build an order, record a return through the service, then read the stored documents
// one by one.
class RetourEffectsTest : public RetourFixture {};
}  // namespace

TEST_F(RetourEffectsTest, AnExchangeMovesBothStocksAndTheCounterMirroredOnline) {
    // Three on the shop floor and one already in the after-sales stock: exchanging one unit gives
    // 2 and 2.
    storeProduct("P", 3, 1);
    set("produits_vitrine/P", Map{{"nom", "Produit P"}, {"stock", 3}});
    const Commande order = storeOrder({ligne(copie("P", 5000), 3)});
    // The spaces around the comment are there to be trimmed, as the read-back below expects
    // "rayé".
    const RetourDefectueux r = record(order, "P", C::echange, 1, "  rayé  ");
    EXPECT_EQ(field("produits/P", "stock_defaut"), Value(2));
    EXPECT_EQ(field("produits/P", "stock"), Value(2));
    EXPECT_EQ(field("produits_vitrine/P", "stock"), Value(2));
    EXPECT_EQ(returnedCounters(), std::vector<qint64>{1});
    // An exchange gives goods and no money, so the order gains no payment entry.
    EXPECT_TRUE(field("commandes/c1", "paiements").toArray().empty());

    // The document reads back as the record returned.
    const RetourDefectueux back = RetourDefectueux::fromJson(r.id, get("retours_defectueux/" + r.id).data(), world.clock);
    // Comparing the whole JSON catches a field that is written but not read back, or returned but
    // not written.
    EXPECT_EQ(back.toJson(), r.toJson());
    EXPECT_EQ(back.commentaire, QString("rayé"));
    EXPECT_EQ(back.statut, StatutRetourDefectueux::compense);
    EXPECT_EQ(back.boutiqueId, "B1");
    EXPECT_EQ(back.entrepriseId, "E1");
    EXPECT_EQ(back.operateurNom, QString("Awa"));
    EXPECT_EQ(back.clientNom, QString("Mamadou Diallo"));
    EXPECT_TRUE(back.suivreStock);
}

TEST_F(RetourEffectsTest, AnExchangeNeverTakesTheShopFloorBelowZero) {
    // The stored stock is a text that is no number, while the line's copy says 5. A write based on
    // the copy would leave 3; the expected 0 shows that the copy is not used.
    storeProduct("P", "inconnu");
    const Commande order = storeOrder({ligne(copie("P", 5000, 0, true, 5), 3)});
    record(order, "P", C::echange, 2);
    EXPECT_EQ(field("produits/P", "stock_defaut"), Value(2));
    // parseQty compares the quantity as the application reads it, whatever form the field is
    // stored in.
    EXPECT_EQ(StockWrite::parseQty(field("produits/P", "stock")), 0);
}

TEST_F(RetourEffectsTest, ACreditNoteDepositsOnTheAccountFromTheBalanceReadBefore) {
    storeProduct("P", 4);
    set("clients/K1", Map{{"nom", "Mamadou Diallo"}, {"solde_compte", 2000}});
    const Commande order = storeOrder({ligne(copie("P", 5000), 3)});
    // The credit is one unit at 5000, added to the 2000 already on the account, hence 7000. No
    // cash session is opened in this test: a credit note does not need one.
    const RetourDefectueux r = record(order, "P", C::avoir, 1);
    EXPECT_EQ(field("produits/P", "stock_defaut"), Value(1));
    EXPECT_EQ(field("produits/P", "stock"), Value(4)) << "the shop floor keeps its units";
    EXPECT_EQ(field("clients/K1", "solde_compte"), Value(7000));
    // The movement's document id is the return's id, which ties the deposit to the return that
    // made it.
    const Map m = get("mouvements_compte_client/" + r.id).data();
    EXPECT_EQ(m.value("type"), Value("depot"));
    EXPECT_EQ(m.value("montant"), Value(5000));
    EXPECT_EQ(m.value("solde_apres"), Value(7000)) << "the balance before plus the value, not 0";
    EXPECT_EQ(m.value("client").toMap().value("id"), Value("K1"));
    EXPECT_EQ(m.value("boutique").toMap().value("id"), Value("B1"));
    EXPECT_EQ(m.value("note"), Value(AppTranslations::tr("retour_def_avoir_note") + " " + r.numero));
    EXPECT_EQ(m.value("utilisateur").toMap().value("id"), Value("u1"));
    EXPECT_EQ(count("caisses"), 0) << "no cash moves for a credit note";
}

TEST_F(RetourEffectsTest, ARefundPaysOutOfTheSessionAndTakesTheProfitBack) {
    // The session must be open before the return is recorded, since a refund without one is
    // refused.
    const QString session = openCash();
    storeProduct("P", 4);
    // 6000 is the profit of the three units sold, 3 x (5000 - 3000), so that taking back two
    // leaves 2000.
    const Commande order = storeOrder({ligne(copie("P", 5000, 3000), 3)}, {{"benefice", 6000}, {"montant_rembourse_sav", 0}});
    const RetourDefectueux r = record(order, "P", C::remboursement, 2);
    const Map stored = get("commandes/c1").data();
    const Array paiements = stored.value("paiements").toArray();
    ASSERT_EQ(paiements.size(), 1u);
    const Map entry = paiements[0].toMap();
    // The refund is a payment entry with a negative amount, -(2 x 5000). The entry also names the
    // return, the product and the quantity.
    EXPECT_EQ(entry.value("montant"), Value(-10000));
    EXPECT_EQ(entry.value("methode"), Value(AppTranslations::tr("retour_def_refund_method")));
    EXPECT_EQ(entry.value("retour_defectueux"), Value(true));
    EXPECT_EQ(entry.value("retour_id"), Value(r.id));
    EXPECT_EQ(entry.value("produit_nom"), Value("Produit P"));
    EXPECT_EQ(entry.value("quantite"), Value(2));
    EXPECT_EQ(stored.value("montant_rembourse_sav"), Value(10000));
    EXPECT_EQ(stored.value("benefice"), Value(2000)) << "(5 000 - 3 000) x 2 taken back";
    EXPECT_EQ(stored.value("montant_payer"), Value(20000)) << "the paid amount is not changed";
    EXPECT_EQ(returnedCounters(), std::vector<qint64>{2});
    EXPECT_EQ(field("produits/P", "stock_defaut"), Value(2));
    // The returned units go to the after-sales stock alone; the customer takes no replacement, so
    // the shop floor stays at 4.
    EXPECT_EQ(field("produits/P", "stock"), Value(4));

    // The transaction's id is derived from the return's id, so it can be found without a query.
    const docdb::DocumentSnapshot tx = get("caisses/" + session + "/transactions/" + CashTransactionIds::returnRefund(r.id));
    ASSERT_TRUE(tx.exists());
    EXPECT_EQ(tx.data().value("amount"), Value(-10000));
    EXPECT_EQ(tx.data().value("type"), Value(AppTranslations::tr("retour_def_refund_caisse") + " " + r.numero));
}

TEST_F(RetourEffectsTest, ARefundOfALineWithoutPurchasePriceLeavesTheProfit) {
    openCash();
    // A purchase price of 0 means unknown, not free. Taken as a cost it would make the whole 5000
    // a margin and turn 777 into -4223.
    const Commande order = storeOrder({ligne(copie("P", 5000, 0), 3)}, {{"benefice", 777}});
    record(order, "P", C::remboursement, 1);
    EXPECT_EQ(field("commandes/c1", "benefice"), Value(777));
    // The order was stored without this field, so the sum starts from zero.
    EXPECT_EQ(field("commandes/c1", "montant_rembourse_sav"), Value(5000));
}

TEST_F(RetourEffectsTest, AnUntrackedOrVanishedProductGetsNoStockWriteWhileTheRestIsWritten) {
    set("produits/U", Map{{"nom", "Service"}, {"stock", 7}});
    // U is untracked in its line's copy and G has a tracked copy but no stored document: two
    // different reasons for writing no stock.
    const Commande order = storeOrder({ligne(copie("U", 5000, 0, false, 7), 3), ligne(copie("G", 4000), 2)});
    set("clients/K1", Map{{"nom", "Mamadou Diallo"}, {"solde_compte", 0}});
    record(order, "U", C::avoir, 1);
    // The whole document is compared, so even an added "stock_defaut" would fail.
    EXPECT_EQ(get("produits/U").data(), (Map{{"nom", "Service"}, {"stock", 7}}));
    // The order is read again so that the second return starts from the order as the first one
    // left it.
    record(Commande::fromJson("c1", get("commandes/c1").data(), world.clock), "G", C::avoir, 1);
    EXPECT_FALSE(get("produits/G").exists()) << "no product is made for the after-sales stock";
    EXPECT_EQ(returnedCounters(), (std::vector<qint64>{1, 1}));
    EXPECT_EQ(count("retours_defectueux"), 2);
    // One U at 5000 and one G at 4000. Both deposits are made although neither product gets a
    // stock write.
    EXPECT_EQ(field("clients/K1", "solde_compte"), Value(9000));
}

TEST_F(RetourEffectsTest, AProductsLinesTakeTheQuantityInOrderUpToWhatEachSold) {
    // Untracked, so these cases need no stored product and concern the lines' counters alone.
    const Map p = copie("P", 5000, 0, false);
    struct Case {
        const char* name;
        Array lignes;
        qint64 quantite;
        std::vector<qint64> expected;
    };
    // First case: line one sold 2 and has 2 back, so both units go to line two, giving 2 and 2.
    // Second case: line one has room for 1, Q is another product and is passed over, and the 2
    // left go to the last line.
    const std::vector<Case> cases = {
        {"the full first line passes to the second", {ligne(p, 2, 2), ligne(p, 3, 0)}, 2, {2, 2}},
        {"spread over both", {ligne(p, 2, 1), ligne(copie("Q", 100, 0, false), 1), ligne(p, 3)}, 3, {2, 0, 2}},
    };
    for (const Case& c : cases) {
        // Each case stores its order under the same id "c1", so the returns of the case before
        // would otherwise still belong to it.
        clearReturns();
        const Commande order = storeOrder(c.lignes);
        record(order, "P", C::echange, c.quantite);
        EXPECT_EQ(returnedCounters(), c.expected) << c.name;
    }
}

TEST_F(RetourEffectsTest, TheStoredOrderDecidesWhatRemainsAndKeepsTheOtherTillsCounters) {
    const Map p = copie("P", 5000, 0, false);
    // P sold 3 with 1 back, so 2 remain when this copy is made.
    const Commande stale = storeOrder({ligne(p, 3, 1), ligne(copie("Q", 1000, 0, false), 2)});
    // Taken before the other returns are recorded, so it keeps offering 2 throughout the test.
    const RetourLigneDisponible entry = entryOf(stale, "P");
    // Another till returned one P and one Q since this copy was loaded.
    record(stale, "P", C::echange, 1);
    record(Commande::fromJson("c1", get("commandes/c1").data(), world.clock), "Q", C::echange, 1);
    // P has its earlier return plus the new one. The later steps start from these stored counters,
    // not from those in the stale copy.
    EXPECT_EQ(returnedCounters(), (std::vector<qint64>{2, 1}));
    // The copy still offers 2; one remains.
    EXPECT_EQ(refusalOf(service().creer(stale, {}, C::echange, entry, MotifRetourDefectueux::autre, 2)), RetourDefectueuxErrors::invalidQty);
    EXPECT_EQ(refusalOf(service().creer(stale, {}, C::echange, entry, MotifRetourDefectueux::autre, 1)), QString());
    // P goes from 2 to 3. Writing the lines back from the stale copy would have reset Q to 0.
    EXPECT_EQ(returnedCounters(), (std::vector<qint64>{3, 1})) << "the Q returned elsewhere is kept";
}

TEST_F(RetourEffectsTest, TwoTillsReturningTheLastUnitAtOnceRecordOneReturn) {
    // The second service gets a sale writer of its own, so the two returns do not share one; they
    // meet in the store.
    SaleWrite other = worldSaleWrite(world);
    const RetourDefectueuxService first = service();
    const RetourDefectueuxService second(controlSources(), other, till, CompteClientService(till));
    // Two sold and one back: a single unit is left for both attempts.
    const Commande order = storeOrder({ligne(copie("P", 5000, 0, false), 2, 1)});
    const RetourLigneDisponible entry = entryOf(order, "P");
    // A QCoro task starts running when it is called, so both returns are under way before either
    // result is awaited.
    auto a = first.creer(order, {}, C::echange, entry, MotifRetourDefectueux::autre, 1);
    auto b = second.creer(order, {}, C::echange, entry, MotifRetourDefectueux::autre, 1);
    const QString one = refusalOf(std::move(a));
    const QString two = refusalOf(std::move(b));
    QStringList outcomes{one, two};
    // Either one may win. Sorting puts the empty string of the recorded return first and makes the
    // outcome comparable.
    outcomes.sort();
    EXPECT_EQ(outcomes, (QStringList{QString(), RetourDefectueuxErrors::invalidQty}))
        << one.toStdString() << " / " << two.toStdString();
    EXPECT_EQ(count("retours_defectueux"), 1);
    // 2 and not 3: the refused attempt left no trace in the counter either.
    EXPECT_EQ(returnedCounters(), std::vector<qint64>{2});
}

TEST_F(RetourEffectsTest, ARefundNeedsThisTillsSessionOfTheOrdersShopToday) {
    // A session is open on this till, but for B2, while the order belongs to B1.
    openCash("B2");
    const Commande order = storeOrder({ligne(copie("P", 5000, 0, false), 2)});
    EXPECT_EQ(refusalOf(service().creer(order, {}, C::remboursement, entryOf(order, "P"), MotifRetourDefectueux::autre, 1)),
              RetourDefectueuxErrors::caisseClosed);
    // The refusal comes before anything is written: no return is stored and the order has no
    // payment entry.
    EXPECT_EQ(count("retours_defectueux"), 0);
    EXPECT_TRUE(field("commandes/c1", "paiements").toArray().empty());
    // Yesterday's session of the right shop is no better.
    openCash("B1");
    // One day in milliseconds. The B1 session just opened is now yesterday's, so having the right
    // shop is not enough.
    world.clock.advance(24LL * 3600 * 1000);
    EXPECT_EQ(refusalOf(service().creer(order, {}, C::remboursement, entryOf(order, "P"), MotifRetourDefectueux::autre, 1)),
              RetourDefectueuxErrors::caisseClosed);
}

namespace {
// One compensation and the figures the order must show after one unit is returned with it.
struct FiguresCase {
    C compensation;
    qint64 ht, ttc, profit;
    QString produits;
};
// Joins the order fixture with gtest's parameters, so the same test body runs for each
// compensation.
class RetourFiguresTest : public RetourFixture, public testing::WithParamInterface<FiguresCase> {};
}  // namespace

// 2 x 80 000 bought at 65 000: 160 000 and a profit of 30 000 before the return of one.
TEST_P(RetourFiguresTest, EveryFigureOfTheOrderFollowsARefundAsItsTtcDoesAndOnlyARefund) {
    const FiguresCase& c = GetParam();
    openCash();
    storeProduct("P", 5);
    set("clients/K1", Map{{"nom", "Mamadou Diallo"}, {"solde_compte", 0}});
    // Q has no price: it adds nothing to the figures but gives the product summary a second line
    // that must not change.
    const Commande order = storeOrder({ligne(copie("P", 80000, 65000), 2), ligne(copie("Q", 0, 0), 1)},
                                      {{"montant_total", 160000}, {"montant_payer", 160000}, {"benefice", 30000}});
    record(order, "P", c.compensation, 1);
    // The figures are computed from the order as stored after the return, not from the copy loaded
    // before it.
    const Commande back = Commande::fromJson("c1", get("commandes/c1").data(), world.clock);
    const Boutique b = back.boutique;
    EXPECT_EQ(back.montantHtNet(), c.ht);
    EXPECT_EQ(back.montantTtcNet(), c.ttc);
    EXPECT_EQ(back.getBenefice(&b), c.profit);
    // The profit is both stored and computed on reading; this guards against the return being
    // taken off twice or on one side alone.
    EXPECT_EQ(field("commandes/c1", "benefice"), Value(c.profit)) << "the stored profit and the read one agree";
    EXPECT_EQ(back.produits(), c.produits);
}

// The refund takes off one unit everywhere: 160000 - 80000 = 80000, a profit of 30000 - (80000 -
// 65000) = 15000, and 1 x P instead of 2. Exchange and credit note leave all four figures as sold.
INSTANTIATE_TEST_SUITE_P(Compensations, RetourFiguresTest,
                         testing::Values(FiguresCase{C::remboursement, 80000, 80000, 15000, "1 x Produit P, 1 x Produit Q"},
                                         FiguresCase{C::echange, 160000, 160000, 30000, "2 x Produit P, 1 x Produit Q"},
                                         FiguresCase{C::avoir, 160000, 160000, 30000, "2 x Produit P, 1 x Produit Q"}));
