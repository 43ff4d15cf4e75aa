/*
 * Sets up the stored order, stock, expense type and clock that a reception starts from, then lets
 * a test run one and read back what it wrote. A sheet takes the order as stored when it is built,
 * so storing another order before or after that call decides whether the screen knows of the
 * change. The confirmation and the loading of types are driven to their end by moving the fake
 * clock. The readers go back to the store on each call, under ids built from the one order id.
 */
#pragma once

#include "../suppliers/suppliers_fixture.h"
#include "purchase_orders/bon_commande_reception_state.h"
#include "purchase_orders/purchase_order_sources.h"
#include "suppliers/bon_commande.h"

#include <memory>

// A validated order BC000042 of shop B1 (id beginning "aB3x", total 150 000) for 5 of p1 and 3
// of p2, whose floor stock is 10 and 4; the expense type "Transport" of the shop; 7 March 2025.
class ReceptionFixture : public SuppliersFixture {
protected:
    // Its first four characters end up in the expense number, DEP-20250307-aB3x, so changing them
    // changes what the tests expect.
    static inline const QString kOrderId = QStringLiteral("aB3xK9mPq2");

    ReceptionFixture() {
        // The day gives the expense its date_only of 20250307 and the middle of its number.
        world.clock.setNow(QDateTime(QDate(2025, 3, 7), QTime(9, 30)));
        product("p1", 10);
        product("p2", 4);
        set("type_mouvement_cash/t1", docdb::Map{{"nom", "Transport"}, {"boutique", docdb::Map{{"id", "B1"}}}});
        storeOrder();
    }

    PurchaseOrderSources orderSources() {
        return PurchaseOrderSources{world.db(), TestWorld::kv(), world.clock, session, world.guard(), nullptr};
    }
    // Nothing is paid, so the remainder equals the total. The map has no stock_applied key, which
    // expectNothingWritten() relies on.
    static docdb::Map orderMap(const QString& statut = QStringLiteral("valide")) {
        return docdb::Map{{"numero", "BC000042"},
                          {"date", docdb::Value(QDateTime(QDate(2025, 3, 3), QTime(8, 0)))},
                          {"date_only", 20250303},
                          {"statut", statut},
                          {"lignes", docdb::Array{ligne("p1", 5, 20000), ligne("p2", 3, 16666)}},
                          {"fournisseur", sow()},
                          {"boutique", shopCopy()},
                          {"utilisateur", docdb::Map{{"id", "u1"}, {"nom", "Awa"}}},
                          {"note", docdb::Value()},
                          {"total", 150000},
                          {"paiements", docdb::Array()},
                          {"montant_paye", 0},
                          {"montant_restant", 150000}};
    }
    void storeOrder(const docdb::Map& map = orderMap()) { set("bons_commande/" + kOrderId, map); }
    BonCommande loaded() { return BonCommande::fromJson(kOrderId, get("bons_commande/" + kOrderId).data()); }

    // Passing the same choices to two sheets lets the second start from what the first left in
    // them.
    std::unique_ptr<BonCommandeReceptionState> sheet(std::shared_ptr<ReceptionExpenseChoices> choices = nullptr) {
        return std::make_unique<BonCommandeReceptionState>(orderSources(), loaded(), shop(), std::move(choices));
    }
    // The confirmation run to its end, the fake clock moving under the bounded waits.
    BonCommandeReceptionState::Outcome confirm(BonCommandeReceptionState& state) {
        auto task = state.receive();
        waitOrFail(world.clock, 100, [&] { return task.isReady(); }, "the reception");
        return await(std::move(task));
    }
    void loadTypes(BonCommandeReceptionState& state) {
        auto task = state.loadTypes();
        waitOrFail(world.clock, 100, [&] { return task.isReady(); }, "the expense types");
        await(std::move(task));
    }

    docdb::Map order() { return get("bons_commande/" + kOrderId).data(); }
    bool marked() { return get("stock_applications/bon_commande_" + kOrderId).exists(); }
    bool expensed() { return get("depenses/bc_" + kOrderId).exists(); }
    // Nothing of a reception is stored.
    void expectNothingWritten() {
        EXPECT_EQ(order().value("statut"), docdb::Value("valide"));
        // The key must be absent, not merely false. The stocks compared below are those of the
        // constructor, so a test that changes them cannot use this check.
        EXPECT_FALSE(order().contains("stock_applied"));
        EXPECT_EQ(stockOf("p1"), 10);
        EXPECT_EQ(stockOf("p2"), 4);
        EXPECT_FALSE(marked());
        EXPECT_FALSE(expensed());
    }
};
