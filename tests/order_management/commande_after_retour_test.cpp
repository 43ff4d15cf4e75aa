// The order a defective return leaves, built on the device from the order and the return, and
// the order read afresh.
#include "order_management/commande_after_retour.h"

#include "foundation/app_translations.h"
#include "order_management_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace order_screen_fixture;

// Each line holds 5 units. A null argument leaves the returned quantity out of the map altogether,
// which is not the same as storing 0.
Map line(const QString& product, Value returned = Value()) {
    Map l{{"produit", Map{{"id", product}, {"nom", product}, {"prix_vente", 1000}}}, {"quantite", 5}};
    if (!returned.isNull()) l.insert("quantite_retournee", returned);
    return l;
}

// Returns 3 units of P for 4500. The id matters when the same return is applied twice, as the
// refund line is recognised by it.
RetourDefectueux retour(CompensationRetourDefectueux kind, const QString& id = "rd1") {
    RetourDefectueux r;
    r.id = id;
    r.produitId = "P";
    r.produitNom = "Riz";
    r.quantite = 3;
    r.montant = 4500;
    r.compensation = kind;
    r.date = QDateTime(QDate(2026, 1, 15), QTime(11, 0));
    return r;
}

class CommandeAfterRetourTest : public OrderScreenTest {
protected:
    // Three lines of P around one of Q, with 0, 2 and 1.5 units of P already returned, one
    // payment, and 1000 refunded earlier. Entries in extra replace those of the same key.
    Commande order(Map extra = {}) {
        Map m = orderMap(shop("S"), "N1", world.clock.now(),
                         {{"lignes", Array{line("P"), line("Q", 1), line("P", 2), line("P", 1.5)}},
                          {"montant_rembourse_sav", 1000},
                          {"paiements", Array{Map{{"id", "p1"}, {"montant", 3000}, {"methode", "Cash"}}}}});
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Commande::fromJson("c1", m, world.clock);
    }
    // Reads the raw stored values, so a fraction such as 1.5 is compared as it is and not rounded.
    static std::vector<Value> returned(const Commande& c) {
        std::vector<Value> out;
        for (const Value& l : c.lignes) out.push_back(l.toMap().value("quantite_retournee"));
        return out;
    }
};

}  // namespace

TEST_F(CommandeAfterRetourTest, ARefundFillsTheProductsLinesInOrderTheRefundsAndAddsOneLine) {
    const Commande o = order();
    const Commande after = CommandeAfterRetour::apply(o, retour(CompensationRetourDefectueux::remboursement), world.clock);
    EXPECT_EQ(returned(after), (std::vector<Value>{Value(3), Value(1), Value(2), Value(1.5)}))
        << "the first line of P takes the 3 it has room for; the others keep theirs";
    // The first line has room for 5 − 3 = 2 of the 3 units; the one left over goes to the next
    // line of P, which rises from 2 to 3. Q is passed over because it is another product.
    const Commande more = CommandeAfterRetour::apply(after, retour(CompensationRetourDefectueux::echange, "rd2"), world.clock);
    EXPECT_EQ(returned(more), (std::vector<Value>{Value(5), Value(1), Value(3), Value(1.5)})) << "full, the first passes to the next";
    EXPECT_EQ(after.montantRembourseSavStored, 1000 + 4500);
    ASSERT_EQ(after.paiements.size(), 2u);
    // The refund is appended as a payment with a negative amount, marked with the return's id,
    // after the customer's own payment.
    const Map refund = after.paiements[1].toMap();
    EXPECT_EQ(refund.value("montant"), Value(-4500));
    EXPECT_EQ(refund.value("retour_defectueux"), Value(true));
    EXPECT_EQ(refund.value("retour_id"), Value("rd1"));
    EXPECT_EQ(refund.value("methode"), Value(AppTranslations::tr("retour_def_refund_method")));
    EXPECT_FALSE(after.affecterStock) << "the order's own value, not the stored default";
    // The same return once more adds no second line.
    const Commande again = CommandeAfterRetour::apply(after, retour(CompensationRetourDefectueux::remboursement), world.clock);
    EXPECT_EQ(again.paiements.size(), 2u);
}

// The return carries an amount of 4500 here too, yet the refunded total stays at 1000 and the
// payment list keeps its single entry, since no money goes back to the customer.
TEST_F(CommandeAfterRetourTest, AnExchangeOrACreditNoteChangesOnlyTheLines) {
    for (const auto kind : {CompensationRetourDefectueux::echange, CompensationRetourDefectueux::avoir}) {
        const Commande after = CommandeAfterRetour::apply(order(), retour(kind), world.clock);
        EXPECT_EQ(returned(after)[0], Value(3));
        EXPECT_EQ(after.paiements.size(), 1u);
        EXPECT_EQ(after.montantRembourseSavStored, 1000);
    }
}

// An order that was removed and one that never existed both give an empty result, so the caller
// has one case to handle.
TEST_F(CommandeAfterRetourTest, AReloadGivesTheStoredOrderOrNone) {
    // The credit of 700 exists only in the store, so finding it shows that the order was read from
    // there.
    put("c1", orderMap(shop("S"), "N1", world.clock.now(), {{"credit", 700}}));
    const auto fresh = await(CommandeAfterRetour::reload(world.db(), world.guard(), world.clock, "c1"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->credit, 700);
    await(world.db().collection("commandes").doc("c1").remove());
    EXPECT_FALSE(await(CommandeAfterRetour::reload(world.db(), world.guard(), world.clock, "c1")));
    EXPECT_FALSE(await(CommandeAfterRetour::reload(world.db(), world.guard(), world.clock, "never")));
}
