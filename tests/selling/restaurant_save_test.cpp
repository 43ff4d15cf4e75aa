/*
 * Drives SellingController through whole order saves in a restaurant shop and checks what reaches
 * the database, the stock, the till, the printers and the displays. Each test signs someone in or
 * keeps the fixture's user, sets the scripted answers such as payWith or priorAnswer, builds a
 * started controller, fills or edits its cart and presses the order button. It then reads the
 * stored documents back and looks at the lists the fixture records, such as modals, errors and
 * printSheets. The answers must be in place before the press that uses them, and a controller
 * keeps the shop and the edited order it was given in SellingArgs.
 */
#include "selling_world.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "orders/editing_commande_session.h"
#include "orders/local_panier.h"
#include "support/stored_fields.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace selling_fixture;

namespace {

// Records everything RecordingDisplays does except the thank-you, which throws, so that a step
// following the commit can fail on demand.
struct RestaurantRefusingThanks : RecordingDisplays {
    void showThankYou(const Boutique&, qint64, const QString&) override { throw std::runtime_error("display gone"); }
};

// The cashier leaves while the commit is on its way: leave() runs once the batch is handed over.
QCoro::Task<bool> leaveThenCommit(std::function<void()> leave, docdb::WriteBatch batch) {
    // The zero-length timer suspends this coroutine until the event loop runs again, so leave() is
    // called while the caller is already waiting for the commit and not inside its call. Both
    // parameters are taken by value and therefore live in the coroutine's frame; a reference to
    // the caller's temporary lambda would dangle after the first co_await.
    QTimer t;
    t.setSingleShot(true);
    t.start(0);
    co_await qCoro(t).waitForTimeout();
    leave();
    co_await batch.commit();
    co_return true;
}

// Shares one product sold in two packagings, a server who takes orders without payment, and
// helpers to read back orders and cash. The expected amounts in the tests follow from these prices
// and from the starting stock of 100.
class RestaurantSave : public ::testing::Test, public World {
protected:
    const Map unite = pack("riz_u", "Unité", 1, 1000);
    const Map carton = pack("riz_c", "Carton", 12, 11000);
    Produit riz = produit("riz", 1000, true, 100, Array{unite, carton});
    Utilisateur serveur = Utilisateur::fromJson("S1", userMap("S1", "Moussa", QStringLiteral("Serveur")));

    // The shop is made first because the later steps work on it, and today's cash is opened so
    // that a cashier's payment has a session to land in.
    void SetUp() override {
        shop = makeShop("Restauration");
        storeShop();
        storeProduct(riz);
        openCash();
    }
    std::unique_ptr<SellingController> started(SellingArgs args) {
        // The controller is returned only once startAndWait has finished, so the tests can touch
        // the cart straight away, and an edited order's lines are already in it.
        auto c = controller(std::move(args));
        await(c->startAndWait());
        return c;
    }
    std::vector<docdb::DocumentSnapshot> orders() { return await(world.db().collection("commandes").get()).docs(); }
    std::vector<PosTransaction> cash() {
        // A missing session gives an empty list, the same as a session without transactions, so an
        // empty result alone does not prove that the till is open.
        const auto c = await(Caisse::read(Caisse::dailySessionDocId("B1", Caisse::todayDateInt(world.clock), "U1"), till()));
        return c ? c->transactions : std::vector<PosTransaction>{};
    }
    void fillRiz(SellingController& c) {
        // Two cartons and three units: 2 x 11000 + 3 x 1000 = 25000 to pay, and 2 x 12 + 3 = 27
        // units of stock. The totals and stock figures of the tests that call this rest on those
        // two sums.
        await(c.addOrRemoveItemInCart(riz, carton, SellingController::CartChange{true, 2, false, false}));
        await(c.addOrRemoveItemInCart(riz, unite, SellingController::CartChange{true, 3, false, false}));
    }
    // A stored restaurant order of riz units, paid paid, dated days from today.
    Commande storeOrder(const QString& id, qint64 units, qint64 paid, int days = 0, bool applied = true) {
        Map lineProduct = riz.toJson();
        const Map line{{"id", "riz_u"}, {"produit", lineProduct}, {"quantite", units}, {"conditionnement", unite}};
        // One instant feeds both date_commande and date_only, so the two cannot disagree about the
        // day; -1 gives yesterday.
        const QDateTime at = world.clock.now().addDays(days);
        // The credit is whatever the payment leaves open: 10 units with 4000 paid store a total of
        // 10000 and a credit of 6000.
        Map m{{"numero_commande", "N-" + id}, {"lignes", Array{line}}, {"boutique", shop.toJson()},
              {"montant_total", units * 1000}, {"montant_payer", paid}, {"credit", units * 1000 - paid},
              {"date_commande", at}, {"date_only", Dates::dateTimeToInt(at)}, {"restaurant", true},
              {"caissier", cashier.toJson()}, {"affecter_stock", applied},
              {"paiements", Array{}}, {"methodes", Array{}}};
        if (paid > 0) {
            m.insert("paiements", Array{Value(Map{{"id", "p1"}, {"montant", paid}, {"methode", "Espèces"}})});
            m.insert("methodes", Array{Value("Espèces")});
        }
        // Only the order's own record of applied units is written; the product's stock is left
        // alone. A stored order of 15 applied units therefore still starts with 100 in stock,
        // which is why giving 3 back later ends at 103.
        if (applied) m.insert("stock_applied_qtys", Map{{"riz", units}});
        await(world.db().collection("commandes").doc(id).set(m));
        // Parsed from the very map that was stored, so the edit starts from what the database
        // holds.
        return Commande::fromJson(id, m, world.clock);
    }
};

}  // namespace

TEST_F(RestaurantSave, AServersSaveIsAnOpenOrderWithoutStockOrCash) {
    // The role decides the outcome here: the press is the one a cashier would use for a pro-forma,
    // yet pro_format stays false, the whole 25000 remains as credit, and no payment is asked for.
    // The kitchen draft is printed all the same.
    signInAs(serveur);
    auto c = started(SellingArgs{shop});
    fillRiz(*c);
    await(c->onOrderPress(false, true));  // a server's pro-forma press is an ordinary open order
    const auto docs = orders();
    ASSERT_EQ(docs.size(), 1u);
    const Map o = docs.front().data();
    EXPECT_EQ(o.value("credit").toInt(), 25000);
    EXPECT_EQ(o.value("montant_payer").toInt(), 0);
    EXPECT_FALSE(o.value("pro_format").toBool());
    EXPECT_FALSE(o.value("affecter_stock").toBool());
    EXPECT_FALSE(o.value("stock_applied").toBool());
    EXPECT_EQ(storedStock("riz"), 100);
    EXPECT_TRUE(cash().empty());
    EXPECT_TRUE(modals.empty());
    EXPECT_TRUE(c->panier().isEmpty());
    EXPECT_EQ(successes.back().second, AppTranslations::tr("order_saved_success"));
    EXPECT_EQ(printing->kitchenDrafts.size(), 1u);
    EXPECT_EQ(tags, std::vector<QString>{"venteRestaurant"});
}

// What a restaurant order stores, field by field and in order: a server's open order, a
// cashier's paid one, and an open order of a table paid in full.
TEST_F(RestaurantSave, EachKindOfRestaurantOrderStoresItsOrderFieldByField) {
    // Rebuilds the stored form of the cart lines from the live cart, so the expected lines follow
    // the cart's contents and order.
    auto lignesOf = [](const QList<Panier>& cart) {
        Array out;
        for (const Panier& l : cart)
            out.push_back(Map{{"id", l.id}, {"produit", l.produit}, {"quantite", l.quantite}, {"conditionnement", l.conditionnement},
                              {"course", l.course}});
        return out;
    };
    // Holds a reference to the user, so it must be given one that outlives the check, such as the
    // fixture's serveur or cashier.
    struct Expected {
        const Utilisateur& by;
        bool paid;
    };
    // Builds the expected fields in storage order for both the open and the paid order. Fields
    // that only a payment brings are inserted in the middle, which is why the list is assembled in
    // three steps.
    auto fields = [&](const Expected& e, const Map& d, const Array& lignes) {
        // The number is generated by the save, so it is read back from the document and then used
        // to work out the expected search prefixes.
        const QString numero = d.value("numero_commande").toString();
        std::vector<StoredField> f{{"ordre", qint64(0)},
                                   {"pro_format", false},
                                   {"montant_total", qint64(25000)},
                                   {"montant_ttc", qint64(25000)},
                                   {"montant_ht", qint64(25000)},
                                   {"montant_payer", qint64(e.paid ? 25000 : 0)},
                                   {"date_commande", world.clock.now()},
                                   {"date_only", qint64(20260115)},
                                   {"lignes", lignes},
                                   {"produits", Array{"riz", "riz"}},
                                   {"table", Value()},
                                   {"serveur", Value()},
                                   StoredField::is("numero_commande", [](const Value& v) { return v.toString().size() == 16; },
                                                   "a till's number"),
                                   {"caissier", e.by.toJson()},
                                   {"client", Value()},
                                   {"boutique", shop.toJson()},
                                   {"reduction", qint64(0)},
                                   {"credit", qint64(e.paid ? 0 : 25000)},
                                   {"restaurant", true}};
        if (e.paid) {
            f.push_back(storedPayments("paiements", {{"Espèces", 25000, world.clock.now()}}));
            f.push_back({"methodes", Array{"Espèces"}});
        }
        // Added after the optional payment fields, so these keep their place at the end in both
        // kinds of order. Applied units are 27 for the paid order and an empty map for the open
        // one, whose stock has not moved.
        for (StoredField w : std::vector<StoredField>{
                 {"utilisateur", e.by.toJson()},
                 {"search_terme", numberPrefixes(numero)},
                 {"trashed", false},
                 {"affecter_stock", e.paid},
                 {"stock_applied", e.paid},
                 {"stock_applied_qtys", e.paid ? Map{{"riz", qint64(27)}} : Map{}},
                 StoredField::is("stock_applied_at", isTimestamp, "the server's time"),
                 {"benefice", qint64(0)},
                 {"marge_caissier", qint64(0)}})
            f.push_back(w);
        return f;
    };
    auto pressed = [&](bool paid) {
        auto c = started(SellingArgs{shop});
        fillRiz(*c);
        // Taken before the press, because a successful save empties the cart.
        const Array lignes = lignesOf(c->panier());
        if (paid) payWith = {25000, "Espèces"};
        await(c->onOrderPress(false, !paid));
        return lignes;
    };

    signInAs(serveur);
    Array lignes = pressed(false);
    ASSERT_EQ(orders().size(), 1u);
    // Remembered so that the loop below can pass over the server's order and check only the
    // cashier's, whatever order the query returns them in.
    const QString open = orders().front().id();
    {
        SCOPED_TRACE("a server's open order");
        const Map d = orders().front().data();
        expectStoredFields(d, fields({serveur, false}, d, lignes));
    }
    signInAs(cashier);
    lignes = pressed(true);
    for (const auto& doc : orders()) {
        if (doc.id() == open) continue;
        SCOPED_TRACE("a cashier's paid order");
        expectStoredFields(doc.data(), fields({cashier, true}, doc.data(), lignes));
    }

    // A table's open order paid in full: the stored order merged, its own fields kept.
    storeOrder("C2", 10, 4000);
    // The table, server and customer are added to the stored map and written back before the order
    // is parsed again. The Commande returned by storeOrder lacks them, so it is not the one to
    // edit.
    Map m = await(world.db().collection("commandes").doc("C2").get()).data();
    const Map table{{"id", "T1"}, {"nom", "Table 1"}, {"section", "Salle"}};
    m.insert("table", table);
    m.insert("serveur", serveur.toJson());
    m.insert("client", Map{{"id", "k1"}, {"nom", "Awa"}});
    await(world.db().collection("commandes").doc("C2").set(m));
    const Commande edited = Commande::fromJson("C2", m, world.clock);
    {
        auto c = started(SellingArgs{shop, false, edited});
        lignes = lignesOf(c->panier());
        // The rest to pay: 10 units make 10000, of which 4000 is already paid.
        payWith = {6000, "Mobile money"};
        await(c->onOrderPress());
    }
    SCOPED_TRACE("a table's open order paid in full");
    // The order as it stood before the edit, which the save is expected to keep whole under
    // historique.
    Map historique = edited.toJson();
    const Map d = await(world.db().collection("commandes").doc("C2").get()).data();
    expectStoredFields(
        d, {{"numero_commande", "N-C2"},
            {"lignes", lignes},
            {"boutique", shop.toJson()},
            {"montant_total", qint64(10000)},
            {"montant_payer", qint64(10000)},
            {"credit", qint64(0)},
            {"date_commande", edited.dateCommande},
            {"date_only", qint64(20260115)},
            {"restaurant", true},
            {"caissier", cashier.toJson()},
            {"affecter_stock", true},
            StoredField::is("paiements",
                            [&](const Value& v) {
                                // The first payment must equal the stored one exactly. The new one
                                // is compared by amount and method only, as its remaining fields
                                // are made during the save.
                                const Array& p = v.toArray();
                                return p.size() == 2 && sameStored(p[0], m.value("paiements").toArray()[0]) &&
                                       p[1].toMap().value("montant") == Value(6000) &&
                                       p[1].toMap().value("methode") == Value("Mobile money");
                            },
                            "the stored payment, then the rest's"),
            {"methodes", Array{"Espèces", "Mobile money"}},
            {"stock_applied_qtys", Map{{"riz", qint64(10)}}},
            {"table", table},
            {"serveur", serveur.toJson()},
            {"client", Customer::fromJson("k1", Map{{"id", "k1"}, {"nom", "Awa"}}).toJson()},
            {"ordre", qint64(0)},
            {"pro_format", false},
            {"montant_ttc", qint64(10000)},
            {"montant_ht", qint64(10000)},
            {"produits", Array{"riz"}},
            {"reduction", qint64(0)},
            {"historique", historique},
            {"utilisateur", cashier.toJson()},
            {"search_terme", numberPrefixes("n-c2")},
            {"trashed", false},
            {"stock_applied", true},
            StoredField::is("stock_applied_at", isTimestamp, "the server's time"),
            {"benefice", qint64(0)},
            {"marge_caissier", qint64(0)}});
}

// The full path of a paid sale: the modal asks for the exact total, then the order, the stock of
// 100 - 27 = 73 and one cash transaction are stored, and last the receipt, kitchen and thank-you
// steps run and the cart is emptied.
TEST_F(RestaurantSave, ACashiersPressTakesThePaymentAndWritesStockAndCashInOneBatch) {
    auto c = started(SellingArgs{shop});
    fillRiz(*c);
    ASSERT_EQ(c->total(), 25000);
    payWith = {25000, "Espèces"};
    await(c->onOrderPress());
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals.front().amount, 25000);
    EXPECT_TRUE(modals.front().exactAmount);
    const auto docs = orders();
    ASSERT_EQ(docs.size(), 1u);
    const QString id = docs.front().id();
    const Map o = docs.front().data();
    EXPECT_EQ(o.value("montant_total").toInt(), 25000);
    EXPECT_EQ(o.value("montant_payer").toInt(), 25000);
    EXPECT_EQ(o.value("credit").toInt(), 0);
    EXPECT_EQ(o.value("stock_applied_qtys").toMap(), (Map{{"riz", 27}}));
    EXPECT_TRUE(o.value("affecter_stock").toBool());
    EXPECT_EQ(o.value("paiements").toArray().size(), 1u);
    EXPECT_EQ(o.value("lignes").toArray().size(), 2u);  // two packagings stay two lines
    EXPECT_EQ(storedStock("riz"), 73);
    const auto tx = cash();
    ASSERT_EQ(tx.size(), 1u);
    // The transaction id is derived from the order id, which ties the cash line to its sale.
    EXPECT_EQ(tx.front().transactionId, "sale_" + id + "_main");
    EXPECT_EQ(tx.front().amount, 25000);
    EXPECT_EQ(tags, std::vector<QString>{"venteRestaurant"});
    EXPECT_EQ(printSheets, std::vector<QString>{id});
    EXPECT_EQ(displays->kitchenSyncs, std::vector<QString>{id});
    ASSERT_EQ(displays->thankYous.size(), 1u);
    EXPECT_EQ(displays->thankYous.front().first, 25000);
    EXPECT_TRUE(c->panier().isEmpty());
    EXPECT_FALSE(c->activeCommande());
}

TEST_F(RestaurantSave, AnEditBelowWhatWasPaidRefundsTheDifferenceWithoutAModal) {
    const Commande edited = storeOrder("C1", 15, 15000);
    auto c = started(SellingArgs{shop, false, edited});
    ASSERT_EQ(c->total(), 15000);
    // The leading false takes units away: 15 - 3 leaves 12, so the total falls to 12000 against
    // 15000 already paid.
    await(c->addOrRemoveItemInCart(riz, unite, SellingController::CartChange{false, 3, false, false}));
    ASSERT_EQ(c->total(), 12000);
    await(c->onOrderPress());
    EXPECT_TRUE(modals.empty());
    const auto tx = cash();
    ASSERT_EQ(tx.size(), 1u);
    // The id carries the order and its new total; only the beginning is compared because a further
    // part follows it.
    EXPECT_TRUE(tx.front().transactionId.startsWith("edit_C1_12000_")) << tx.front().transactionId.toStdString();
    // A refund is a negative transaction in today's session: 12000 - 15000 = -3000.
    EXPECT_EQ(tx.front().amount, -3000);
    const Map o = await(world.db().collection("commandes").doc("C1").get()).data();
    EXPECT_EQ(o.value("montant_payer").toInt(), 12000);
    EXPECT_EQ(o.value("paiements").toArray().size(), 1u);  // the stored payment stays
    EXPECT_EQ(o.value("numero_commande").toString(), "N-C1");
    EXPECT_EQ(o.value("historique").toMap().value("montant_total").toInt(), 15000);
    EXPECT_EQ(storedStock("riz"), 103);  // 15 applied, 12 now
}

// The modal is asked for 10000 - 4000 = 6000 and not for the total. The stored payment and its
// method stay first, and only the 6000 enters today's cash.
TEST_F(RestaurantSave, PayingTheRestOfAnEditAsksOnlyTheRestAndKeepsThePayments) {
    const Commande edited = storeOrder("C2", 10, 4000);
    auto c = started(SellingArgs{shop, false, edited});
    payWith = {6000, "Mobile money"};
    await(c->onOrderPress());
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals.front().amount, 6000);
    const Map o = await(world.db().collection("commandes").doc("C2").get()).data();
    EXPECT_EQ(o.value("montant_payer").toInt(), 10000);
    EXPECT_EQ(o.value("paiements").toArray().size(), 2u);
    EXPECT_EQ(o.value("methodes").toArray(), (Array{"Espèces", "Mobile money"}));
    EXPECT_EQ(cash().front().amount, 6000);
}

// Two ways to press the pro-forma button on an order that already holds money. The cashier is
// refused and keeps the cart; the server's save goes through, but the 4000 paid must survive it.
TEST_F(RestaurantSave, AnEditHoldingPaymentsIsNeverSavedUnpaid) {
    const Commande edited = storeOrder("C3", 10, 4000);
    {
        auto c = started(SellingArgs{shop, false, edited});
        await(c->onOrderPress(false, true));
        EXPECT_EQ(errors.back().second, AppTranslations::tr("paid_order_not_proforma"));
        EXPECT_EQ(c->panier().size(), 1);
    }
    signInAs(serveur);
    // The same edited order can be opened again because the refused press stored nothing.
    auto c = started(SellingArgs{shop, false, edited});
    await(c->addOrRemoveItemInCart(riz, unite, SellingController::CartChange{true, 2, false, false}));
    ASSERT_EQ(c->total(), 12000);
    await(c->onOrderPress(false, true));  // the server has no drawer: the pro-forma button
    const Map o = await(world.db().collection("commandes").doc("C3").get()).data();
    EXPECT_EQ(o.value("montant_payer").toInt(), 4000);
    EXPECT_EQ(o.value("credit").toInt(), 8000);
    EXPECT_TRUE(o.value("affecter_stock").toBool());
    // The order now has 12 units, but the record stays at the 10 already applied and the stock
    // stays at 100: a server's save does not move stock for the 2 added. The credit does follow,
    // 12000 - 4000 = 8000.
    EXPECT_EQ(o.value("stock_applied_qtys").toMap(), (Map{{"riz", 10}}));
    EXPECT_EQ(o.value("paiements").toArray().size(), 1u);
    EXPECT_EQ(storedStock("riz"), 100);
}

// The payment is to be booked on the order's own day, which has no cash session. The save stops
// before the payment modal opens, so the credit of 5000 and the cart are as they were.
TEST_F(RestaurantSave, YesterdaysOrderPaidOnItsDateWithoutASessionSavesNothing) {
    const Commande edited = storeOrder("C4", 5, 0, -1, false);
    auto c = started(SellingArgs{shop, false, edited});
    priorAnswer = SellingPriorCashTarget::OrderDate;
    payWith = {5000, "Espèces"};
    await(c->onOrderPress());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().first, AppTranslations::tr("register_not_found"));
    EXPECT_TRUE(modals.empty());
    EXPECT_EQ(await(world.db().collection("commandes").doc("C4").get()).data().value("credit").toInt(), 5000);
    EXPECT_EQ(c->panier().size(), 1);
}

// Choosing today moves date_only to today and adds date_commande_origine. The cash line and the
// payment entry are both marked as settling an earlier day's order, so they can be told from
// today's sales.
TEST_F(RestaurantSave, YesterdaysOrderMovedToTodayIsLabelledAsAPriorPayment) {
    const Commande edited = storeOrder("C5", 5, 0, -1, false);
    auto c = started(SellingArgs{shop, false, edited});
    priorAnswer = SellingPriorCashTarget::Today;
    payWith = {5000, "Espèces"};
    await(c->onOrderPress());
    const Map o = await(world.db().collection("commandes").doc("C5").get()).data();
    EXPECT_EQ(o.value("date_only").toInt(), Caisse::todayDateInt(world.clock));
    EXPECT_TRUE(o.contains("date_commande_origine"));
    const auto tx = cash();
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx.front().type, trParams("prior_order_payment_line", {{"number", "N-C5"}}));
    EXPECT_TRUE(o.value("paiements").toArray().front().toMap().value("jour_anterieur").toBool());
}

// Whatever follows a sale must wait for the commit: when it is refused, no receipt or kitchen
// ticket goes out, no order exists, and both cart lines remain for another try.
TEST_F(RestaurantSave, ARefusedCommitKeepsTheCartAndSendsNoKitchenTicket) {
    auto c = started(SellingArgs{shop});
    fillRiz(*c);
    refuseCommit = true;
    payWith = {25000, "Espèces"};
    await(c->onOrderPress());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().second, AppTranslations::tr("error_saving_order"));
    EXPECT_EQ(c->panier().size(), 2);
    EXPECT_TRUE(displays->kitchenSyncs.empty());
    EXPECT_TRUE(printSheets.empty());
    EXPECT_TRUE(orders().empty());
}

TEST_F(RestaurantSave, HandLoweredPricesAreMarkedAsTheirReductionSource) {
    signInAs(serveur);
    // Remade with the small_price permission before the controller is started, since the
    // controller gets its shop through SellingArgs.
    shop = makeShop("Restauration", true, Map{{"small_price", true}});
    auto c = started(SellingArgs{shop});
    await(c->addOrRemoveItemInCart(riz, unite, SellingController::CartChange{true, 3, false, false}));
    // The keypad gives the new unit price, not the discount: 3 x (1000 - 800) = 600 of reduction,
    // leaving 3000 - 600 = 2400.
    keypadAnswers = {800};
    await(c->editCartItemPrice(c->panier().front()));
    ASSERT_EQ(c->reduction(), 600);
    await(c->onOrderPress(false, true));
    const Map o = orders().front().data();
    EXPECT_EQ(o.value("reduction").toInt(), 600);
    EXPECT_EQ(o.value("reduction_source").toString(), "prix_modifie");
    EXPECT_EQ(o.value("montant_total").toInt(), 2400);
}

// Once the commit has succeeded the sale counts as saved, so an exception from the display must
// not show as an error. An error with a full cart would invite the cashier to sell the same order
// twice.
TEST_F(RestaurantSave, AFailureAfterTheCommitStillReportsTheSaleSavedAndEmptiesTheCart) {
    // Swapped in before started() builds the controller, so that the controller works with the
    // throwing display.
    displays = std::make_shared<RestaurantRefusingThanks>();
    auto c = started(SellingArgs{shop});
    fillRiz(*c);
    payWith = {25000, "Espèces"};
    await(c->onOrderPress());
    ASSERT_EQ(orders().size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(c->panier().isEmpty());
    // The copy of the cart in the local store must be emptied too, or the sold lines could come
    // back when the cart is restored.
    EXPECT_TRUE(await(LocalPanier::recupererPanier(TestWorld::kv())).isEmpty());
    EXPECT_EQ(printSheets, std::vector<QString>{orders().front().id()});
}

// The screen may be hidden or destroyed while the commit is pending. The work after the commit
// must still tell the kitchen, empty the stored cart and end the editing session, without relying
// on a live controller.
TEST_F(RestaurantSave, ACommitReturningAfterTheCashierLeftStillReachesTheKitchen) {
    struct Case {
        const char* what;
        bool server;   // an open order, else a paid sale
        bool closed;   // the screen is gone, else only hidden
        bool edit = false;
    };
    const Case cases[] = {{"paid sale, screen hidden", false, false},
                          {"paid sale, screen closed", false, true},
                          {"open order, screen hidden", true, false},
                          {"open order, screen closed", true, true},
                          {"paid edit, screen closed", false, true, true}};
    for (const Case& k : cases) {
        // Orders and kitchen records of the previous case are removed, so that each case finds
        // exactly one order and its own ticket.
        for (const auto& d : orders()) await(world.db().collection("commandes").doc(d.id()).remove());
        displays->kitchenSyncs.clear();
        signInAs(k.server ? serveur : cashier);
        bool shownNow = true;
        // Declared before the hooks because the commit hook captures it by reference and, in the
        // closed cases, destroys the controller through it in the middle of the save.
        std::unique_ptr<SellingController> c;
        SellingScreenHooks h = hooks();
        h.isShown = [&shownNow] { return shownNow; };
        h.commitBatch = [&](docdb::WriteBatch b, QString) {
            // Closing resets the controller itself, while hiding only makes isShown answer false
            // from then on.
            return leaveThenCommit([&] { k.closed ? c.reset() : void(shownNow = false); }, std::move(b));
        };
        std::optional<Commande> edited;
        if (k.edit) {
            edited = storeOrder("E1", 10, 0);
            // Saved as if the edit were in progress, so the last check of the loop can tell
            // whether the sale cleared it.
            EditingCommandeSession(world.kv(), session, world.clock).save(shop.id, *edited, false);
        }
        c = std::make_unique<SellingController>(SellingArgs{shop, false, edited}, nav, context(), neighbours(), h);
        await(c->startAndWait());
        if (!k.edit) fillRiz(*c);
        payWith = {25000, "Espèces"};
        await(c->onOrderPress(false, k.server));
        const auto docs = orders();
        ASSERT_EQ(docs.size(), 1u) << k.what;
        EXPECT_NE(std::find(displays->kitchenSyncs.begin(), displays->kitchenSyncs.end(), docs.front().id()),
                  displays->kitchenSyncs.end())
            << k.what;
        EXPECT_TRUE(await(LocalPanier::recupererPanier(TestWorld::kv())).isEmpty()) << k.what;
        EXPECT_FALSE(EditingCommandeSession(world.kv(), session, world.clock).loadForBoutique(shop.id)) << k.what << ": a sold order is not resumed";
    }
}
