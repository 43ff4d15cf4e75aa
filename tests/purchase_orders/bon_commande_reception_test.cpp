// The reception of a validated purchase order into stock: the received quantities, the place,
// the expense, the refusals, offline, and two devices confirming at once.
#include "expenses/depense.h"
#include "purchase_orders/bon_commande_reception.h"
#include "reception_fixture.h"

#include <QSet>

#include <algorithm>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

class BonCommandeReceptionTest : public ReceptionFixture {
protected:
    // Reads the order back from the store on each call, so it shows what the reception wrote and
    // not what the screen holds. Index 0 is the p1 line and 1 the p2 line, in the order of
    // orderMap().
    qint64 recue(int line) { return order().value("lignes").toArray().at(line).toMap().value("quantite_recue").toInt(); }
};

}  // namespace

TEST_F(BonCommandeReceptionTest, UntouchedLinesReceiveWhatWasOrderedOntoTheShopFloorWithTheMark) {
    auto state = sheet();
    EXPECT_EQ(state->title(), "Réception du bon BC000042");
    // Nothing has been typed yet, so the quantity offered is the ordered one.
    EXPECT_EQ(state->quantite("p1"), 5);
    const auto out = confirm(*state);
    ASSERT_TRUE(out.received) << out.errorKey.toStdString();

    // The received quantities are added to the floor stock: 10 + 5 = 15 for p1 and 4 + 3 = 7 for
    // p2.
    EXPECT_EQ(stockOf("p1"), 15);
    EXPECT_EQ(stockOf("p2"), 7);
    const Map stored = order();
    EXPECT_EQ(stored.value("statut"), Value("recu"));
    EXPECT_EQ(recue(0), 5);
    EXPECT_EQ(recue(1), 3);
    EXPECT_EQ(stored.value("stock_applied"), Value(true));
    EXPECT_TRUE(stored.value("stock_applied_at").isTimestamp());
    // Compared with the clock as it stands after the confirmation, so this holds only while the
    // wait ends without moving the time past the stored date.
    EXPECT_EQ(stored.value("date_reception").toDateTime(), world.clock.now());
    // The whole map is compared: a reception on the shop floor stores the type alone, with no
    // warehouse id or name.
    EXPECT_EQ(stored.value("reception_emplacement"), Value(Map{{"type", "rayon"}}));
    const Map mark = get("stock_applications/bon_commande_" + kOrderId).data();
    EXPECT_EQ(mark.value("document"), Value("bons_commande/" + kOrderId));
    EXPECT_EQ(mark.value("boutique_id"), Value("B1"));
    EXPECT_TRUE(mark.value("applied_at").isTimestamp());
    // The expense switch was left off, so a reception by itself records no expense.
    EXPECT_FALSE(expensed());
}

TEST_F(BonCommandeReceptionTest, TypedQuantitiesMoveWhatCameInAndLeaveWhatIsOwed) {
    struct Case {
        const char* typed;  // for p1, ordered 5, on the wide layout's field
        qint64 recue;
        qint64 stock;
    };
    // More than the order is accepted: 7 typed for 5 ordered gives 10 + 7 = 17. An empty or
    // unreadable text counts as 0 and does not fall back to the ordered 5, so the stock stays at
    // 10.
    for (const Case c : {Case{"7", 7, 17}, Case{"0", 0, 10}, Case{"", 0, 10}, Case{"abc", 0, 10}}) {
        SCOPED_TRACE(c.typed);
        // The cases share one store, so the order, both stocks and the mark are put back before
        // each. A mark left by the previous case would get the next reception refused as already
        // done.
        storeOrder();
        product("p1", 10);
        product("p2", 4);
        await(world.db().doc("stock_applications/bon_commande_" + kOrderId).remove());
        auto state = sheet();
        state->setQuantiteText("p1", c.typed);
        ASSERT_TRUE(confirm(*state).received);
        EXPECT_EQ(recue(0), c.recue);
        EXPECT_EQ(stockOf("p1"), c.stock);
        // The p2 line was not typed in, so it still receives its ordered 3 whatever happens to p1.
        EXPECT_EQ(stockOf("p2"), 7);
        // What is owed follows the order, not the delivery: receiving 7 or 0 of p1 leaves the
        // total and the remainder at 150000.
        EXPECT_EQ(order().value("total"), Value(150000));
        EXPECT_EQ(order().value("montant_restant"), Value(150000));
    }
}

TEST_F(BonCommandeReceptionTest, AWarehouseTakesOnlyItsRowsAndIsStoredAsThePlace) {
    auto state = sheet();
    state->setDestination(EmplacementStock::entrepot("w1", "Dépôt Matoto"));
    // An explicit zero differs from an untouched line, which would have received its 3.
    state->setQuantite("p2", 0);
    ASSERT_TRUE(confirm(*state).received);
    EXPECT_EQ(rowQty("p1", "w1"), 5);
    EXPECT_EQ(rowQty("p2", "w1"), -1) << "nothing came in, no row";
    // The row's id joins the shop, the product and the warehouse, and the row carries a copy of
    // the warehouse's name.
    EXPECT_EQ(field("stock_emplacements/B1_p1_w1", "entrepot_nom"), Value("Dépôt Matoto"));
    // A warehouse reception leaves the floor stock alone: p1 stays at 10 although 5 came in.
    EXPECT_EQ(stockOf("p1"), 10);
    EXPECT_EQ(stockOf("p2"), 4);
    EXPECT_EQ(order().value("reception_emplacement"),
              Value(Map{{"type", "entrepot"}, {"entrepot_id", "w1"}, {"entrepot_nom", "Dépôt Matoto"}}));
}

TEST_F(BonCommandeReceptionTest, TheExpenseIsTheOrdersTotalUnderItsOwnIdAndMovesNoTill) {
    // Held by the test and handed to both sheets, because it is what carries the source and the
    // type from one screen to the next.
    auto choices = std::make_shared<ReceptionExpenseChoices>();
    auto state = sheet(choices);
    loadTypes(*state);
    ASSERT_EQ(state->types().size(), 1u);
    state->setDepenseOn(true);
    // With the switch on and no type chosen, the state names what is still missing before the
    // confirmation.
    EXPECT_EQ(state->missingBeforeConfirm(), QString("select_expense_type"));
    state->setTypeId("t1");
    state->setSource("Portefeuille électronique");
    // Receiving 2 of the 5 ordered must not shrink the expense, which is checked below at the
    // order's full 150000.
    state->setQuantite("p1", 2);
    ASSERT_TRUE(confirm(*state).received);

    const docdb::DocumentSnapshot snap = get("depenses/bc_" + kOrderId);
    ASSERT_TRUE(snap.exists());
    const Map d = snap.data();
    EXPECT_EQ(d.value("numero_depense"), Value("DEP-20250307-aB3x"));
    EXPECT_EQ(d.value("description"), Value("Dépense pour le bon de commande BC000042"));
    EXPECT_EQ(d.value("montant"), Value(150000));
    EXPECT_EQ(d.value("date_only"), Value(20250307));
    EXPECT_EQ(d.value("date_depense").toDateTime(), world.clock.now());
    EXPECT_EQ(d.value("source"), Value("Portefeuille électronique"));
    EXPECT_EQ(d.value("bon_commande_id"), Value(kOrderId));
    EXPECT_EQ(d.value("caissier").toMap().value("id"), Value("u1"));
    // The type is copied whole into the expense, its shop included, so a type stored with other
    // fields changes this comparison.
    EXPECT_EQ(d.value("type_mouvement_cash"), Value(Map{{"id", "t1"}, {"nom", "Transport"}, {"boutique", Map{{"id", "B1"}}}}));
    const Array terms = d.value("search_terme").toArray();
    // The search terms are in lower case: the order's BC000042 is found as bc000042 and the type
    // Transport as transport.
    EXPECT_NE(std::find(terms.begin(), terms.end(), Value("bc000042")), terms.end());
    EXPECT_NE(std::find(terms.begin(), terms.end(), Value("transport")), terms.end());
    EXPECT_EQ(d.value("boutique").toMap().value("id"), Value("B1"));
    EXPECT_FALSE(d.value("boutique").toMap().contains("token")) << "the shop's secrets stay out";
    // Only the fields of a purchase order's expense: the reader's defaults give the rest.
    const QStringList written = d.keys();
    // A set makes the comparison independent of key order, while one field too many or too few
    // still fails it. A field added to this expense has to be added here too.
    const QSet<QString> keys(written.begin(), written.end());
    EXPECT_EQ(keys, (QSet<QString>{"numero_depense", "description", "date_depense", "date_only", "montant", "source", "caissier",
                                   "boutique", "type_mouvement_cash", "search_terme", "bon_commande_id"}));
    // Read back through the ordinary reader, the expense must come out as not cancelled and
    // without effect on cash, although neither is written in it.
    const Depense read = Depense::fromJson(snap.id(), d);
    EXPECT_FALSE(read.annulee);
    EXPECT_EQ(read.cashEffect(), 0);
    EXPECT_EQ(count("caisses"), 0);

    // The next reception of the same screen starts with the switch off but the last choices.
    storeOrder();
    // The order was put back to validated before this sheet loads it. The sheet is not confirmed,
    // so the mark and the expense left by the first reception do not matter.
    auto next = sheet(choices);
    EXPECT_FALSE(next->depenseOn());
    EXPECT_EQ(next->source(), "Portefeuille électronique");
    EXPECT_EQ(next->typeId(), QString("t1"));
}

TEST_F(BonCommandeReceptionTest, ATypeTheReloadDroppedFailsTheWholeReception) {
    auto state = sheet();
    loadTypes(*state);
    state->setDepenseOn(true);
    state->setTypeId("t1");
    // The type was deleted meanwhile; the shop's list read again holds another one only.
    await(world.db().doc("type_mouvement_cash/t1").remove());
    set("type_mouvement_cash/t2", Map{{"nom", "Autre"}, {"boutique", Map{{"id", "B1"}}}});
    // The second load replaces the first list, so the one type left is t2 while the state was told
    // to use t1.
    loadTypes(*state);
    ASSERT_EQ(state->types().size(), 1u);
    // The confirmation fails as a whole instead of receiving the goods and dropping the expense,
    // which the check after it confirms on the order, the stock, the mark and the expense.
    EXPECT_EQ(confirm(*state).errorKey, "receive_error");
    expectNothingWritten();
}

TEST_F(BonCommandeReceptionTest, AnOrderNoLongerValidatedIsRefusedWithNothingWritten) {
    struct Case {
        const char* what;
        Map stored;  // the order as another device left it after the list loaded it
        const char* key;
    };
    // This order still has the status valide; the stock_applied flag alone must make it count as
    // received.
    Map applied = orderMap();
    applied.insert("stock_applied", true);
    for (const Case& c : {Case{"received elsewhere", orderMap("recu"), "purchase_order_already_received"},
                          Case{"stock applied elsewhere", applied, "purchase_order_already_received"},
                          Case{"cancelled elsewhere", orderMap("annule"), "purchase_order_not_receivable"},
                          Case{"back to pending", orderMap("enAttente"), "purchase_order_not_receivable"}}) {
        SCOPED_TRACE(c.what);
        storeOrder();
        // The sheet is built while the order is still valid and the store is changed behind it, so
        // the refusal has to come from what is read at confirmation. Swapping these steps would
        // test the early refusal instead.
        auto state = sheet();
        storeOrder(c.stored);
        EXPECT_EQ(confirm(*state).errorKey, c.key);
        EXPECT_EQ(stockOf("p1"), 10);
        // No mark exists in these cases, so the refusal rests on the order's own fields.
        EXPECT_FALSE(marked());
    }
    // Already received as the list loaded it: refused before any read.
    storeOrder(orderMap("recu"));
    auto state = sheet();
    // Counted after the sheet is built, since building it reads the order; what follows measures
    // the confirmation alone.
    const int before = reads();
    EXPECT_EQ(confirm(*state).errorKey, "purchase_order_already_received");
    EXPECT_EQ(reads(), before);
}

TEST_F(BonCommandeReceptionTest, AUserWithoutTheRightToChangeOrdersIsRefused) {
    // Seeing and creating orders is not enough to receive one.
    signInWith({"voirBonCommande", "creerBonCommande"});
    auto state = sheet();
    EXPECT_EQ(confirm(*state).errorKey, "access_denied");
    expectNothingWritten();
}

TEST_F(BonCommandeReceptionTest, OfflineTheReceptionSucceedsAfterTheWaitAndReachesTheServerAsOneBatch) {
    auto state = sheet();
    // The types are loaded while the server can still be reached; the connection is cut just
    // before the confirmation.
    loadTypes(*state);
    state->setDepenseOn(true);
    state->setTypeId("t1");
    world.faulty->setReachable(false);
    // Starts the count afresh, so that the single commit expected at the end is the reception's
    // own.
    world.faulty->resetCalls();
    ASSERT_TRUE(confirm(*state).received);
    EXPECT_EQ(world.faulty->pendingCommits(), 1);
    EXPECT_EQ(stockOf("p1"), 15) << "the local copy shows it at once";
    world.faulty->setReachable(true);
    waitOrFail(world.clock, 100, [&] { return world.faulty->pendingCommits() == 0; }, "the batch sent");
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit), 1) << "order, stock, mark and expense together";
    EXPECT_EQ(order().value("statut"), Value("recu"));
    EXPECT_TRUE(marked());
    EXPECT_TRUE(expensed());
}

TEST_F(BonCommandeReceptionTest, TwoDevicesConfirmingAtOnceReceiveTheOrderOnce) {
    // Both read the order before either batch lands: only the mark tells them apart.
    world.faulty->setLatency(docdb::FaultyClient::Kind::Commit, 300);
    auto first = sheet();
    auto second = sheet();
    // Both receptions start before either is awaited, and the 300 of commit latency keeps the
    // first batch out of the store while the second reads. Awaiting the first here would let the
    // second see a received order and never reach the mark.
    auto a = first->receive();
    auto b = second->receive();
    waitOrFail(world.clock, 100, [&] { return a.isReady() && b.isReady(); }, "both receptions");
    const auto outA = await(std::move(a));
    const auto outB = await(std::move(b));
    // Different outcomes mean exactly one succeeded, without fixing which; the next line then
    // picks the loser's error.
    EXPECT_NE(outA.received, outB.received);
    EXPECT_EQ((outA.received ? outB : outA).errorKey, "purchase_order_already_received");
    // One reception gives 10 + 5 = 15; a second one getting through would give 20.
    EXPECT_EQ(stockOf("p1"), 15);
    EXPECT_EQ(stockOf("p2"), 7);
}

TEST(BonCommandeReceptionNumbers, TheExpenseNumberIsTheDayAndTheOrderIdsFirstFourCharacters) {
    // The time of day plays no part: 23:59 stays on 7 March. An id shorter than four characters is
    // used whole, as "ab" is below.
    EXPECT_EQ(BonCommandeReception::numeroDepense("aB3xK9", QDateTime(QDate(2025, 3, 7), QTime(23, 59))), "DEP-20250307-aB3x");
    EXPECT_EQ(BonCommandeReception::numeroDepense("ab", QDateTime(QDate(2025, 12, 1), QTime(0, 0))), "DEP-20251201-ab");
    EXPECT_EQ(BonCommandeReception::depenseId("aB3x"), "bc_aB3x");
}
