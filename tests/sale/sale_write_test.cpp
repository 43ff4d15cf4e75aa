// The three kinds of sale and their edits through the one writer, on both engines: the same
// batch shape (order, stock, lots, cash transaction) and one id scheme for the cash.
#include "sale/sale_write.h"

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "cash/cash_world.h"
#include "app_indexes/application_indexes.h"
#include "docdb/forwarding_client.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "orders/commande_keys.h"
#include "session/session_user_source.h"
#include "ledger/stock_applied_keys.h"
#include "support/pg_test_cluster.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

enum class Kind { Checkout, Restaurant, FreeInvoice };

// Sends every batch twice under its operation id, as an outbox does after a lost answer.
class ResendingClient : public docdb::ForwardingClient {
public:
    using ForwardingClient::ForwardingClient;
    bool resend = false;
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        if (operationId.isEmpty()) operationId = QStringLiteral("op-%1").arg(++count_);
        co_await inner_->commit(writes, operationId);
        if (resend) co_await inner_->commit(writes, operationId);
    }

private:
    int count_ = 0;
};

struct Case {
    const char* name;
    Kind kind;
    std::vector<qint64> edits;  // the order saved with 4 units paid 4,000, then edited to each count in turn
    bool oldFreeId;       // the first save as the earlier free-invoice code left it
    bool resend;          // every batch sent twice
    qint64 stockAfter;    // of the tracked product (10 before)
    qint64 lotsAfter;     // in its lots (10 before); an edit's give-back goes to the product only
    Array transactions;   // {id with <id> for the order's, amount}
};

Map tx(const QString& id, qint64 amount) { return Map{{"id", id}, {"amount", amount}}; }

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"CheckoutSale", Kind::Checkout, {}, false, false, 6, 6, {tx("sale_<id>_main", 4000)}},
        {"CheckoutEdit", Kind::Checkout, {2}, false, false, 8, 6, {tx("sale_<id>_main", 4000), tx("edit_<id>_2000", -2000)}},
        {"RestaurantSale", Kind::Restaurant, {}, false, false, 6, 6, {tx("sale_<id>_main", 4000)}},
        {"RestaurantEdit", Kind::Restaurant, {2}, false, false, 8, 6, {tx("sale_<id>_main", 4000), tx("edit_<id>_2000", -2000)}},
        {"FreeInvoice", Kind::FreeInvoice, {}, false, false, 10, 10, {tx("free_<id>_4000", 4000)}},
        {"FreeInvoiceEdit", Kind::FreeInvoice, {2}, false, false, 10, 10, {tx("free_<id>_4000", 4000), tx("free_<id>_2000", -2000)}},
        // Back to a paid already posted: a transaction of its own beside the first.
        {"FreeInvoiceEditedBackAndForth", Kind::FreeInvoice, {2, 4, 2}, false, false, 10, 10,
         {tx("free_<id>_4000", 4000), tx("free_<id>_2000", -2000), tx("free_<id>_4000", 2000), tx("free_<id>_2000", -2000)}},
        {"FreeInvoiceEditedBackAndForthSentTwice", Kind::FreeInvoice, {2, 4, 2}, false, true, 10, 10,
         {tx("free_<id>_4000", 4000), tx("free_<id>_2000", -2000), tx("free_<id>_4000", 2000), tx("free_<id>_2000", -2000)}},
        // Saved by the earlier code with its own id: the edit posts only the difference.
        {"EditOfAnOrderSavedWithTheOldId", Kind::FreeInvoice, {2}, true, false, 10, 10,
         {tx("free_<id>_4000", 4000), tx("free_<id>_2000", -2000)}},
        {"CheckoutSaleSentTwice", Kind::Checkout, {}, false, true, 6, 6, {tx("sale_<id>_main", 4000)}},
        {"RestaurantEditSentTwice", Kind::Restaurant, {2}, false, true, 8, 6, {tx("sale_<id>_main", 4000), tx("edit_<id>_2000", -2000)}},
    };
    return all;
}

class SaleWriteTest : public ::testing::TestWithParam<std::tuple<Engine, Case>> {
protected:
    TestWorld world;
    std::shared_ptr<docdb::LocalClient> engine = openTestEngine(std::get<0>(GetParam()), world.clock);
    std::shared_ptr<ResendingClient> client = std::make_shared<ResendingClient>(engine);
    docdb::Database db{client};
    FixedSessionUserSource session{makeUser("U1", "Awa")};
    CashDevice till = CashDevice::of(db, TestWorld::kv(), world.clock, session, world.guard());
    SaleWrite writer{db, TestWorld::kv(), world.clock, session, world.guard()};
    Boutique shop = makeShop("B1");
    const Map produit{{"id", "p1"}, {"nom", "Lait"}, {"prix_vente", 1000}, {"suivre_stock", true}, {"suivre_peremption", true}, {"stock", 10}};

    SaleWriteTest() {
        declareApplicationIndexes(*engine);
        shop.suivrePeremption = true;
        await(db.collection("produits").doc("p1").set(produit));
        lot("early", 3, "2026-02-01");
        lot("late", 7, "2026-06-01");
        EXPECT_TRUE(await(Caisse::openDailyCashRegister(shop, 0, till)));
    }
    void lot(const QString& id, qint64 quantite, const QString& date) {
        await(db.collection("lots_produits").doc(id).set(
            Map{{"boutique_id", "B1"}, {"produit_id", "p1"}, {"numero_lot", id}, {"date_peremption", date}, {"quantite", quantite}}));
    }
    qint64 field(const QString& path, const QString& key) { return await(db.doc(path).get()).data().value(key).toInt(); }
    QString sessionId() { return TestWorld::kv().read(LocalKeys::caisse).toString(); }
    std::vector<PosTransaction> transactions() { return await(Caisse::read(sessionId(), till))->transactions; }

    // The draft as each screen fills it.
    SaleDraft draft(Kind kind, qint64 units, std::optional<Commande> edit) {
        SaleDraft d;
        d.shop = shop;
        Panier line;
        line.id = "l1";
        line.produit = kind == Kind::FreeInvoice ? Map{{"id", "free-1"}, {"nom", "Transport"}, {"suivre_stock", false}} : produit;
        line.quantite = units;
        line.conditionnement = Map{{"prix_vente", 1000}};
        const qint64 total = 1000 * units;
        const QDateTime now = world.clock.now();
        static const std::map<Kind, SaleDraft::Kind> kinds{{Kind::Checkout, SaleDraft::Kind::Checkout},
                                                           {Kind::Restaurant, SaleDraft::Kind::Restaurant},
                                                           {Kind::FreeInvoice, SaleDraft::Kind::FreeInvoice}};
        d.kind = kinds.at(kind);
        d.numero = edit ? edit->numeroCommande : QStringLiteral("0001");
        d.date = now;
        d.items = {SaleDraft::Line{line.id, line.produit, units, line.conditionnement, 1, {}}};
        d.amounts = {total, total, 0, total, 0};
        d.affectsStock = kind != Kind::FreeInvoice;
        d.lines = {line};
        d.edit = std::move(edit);
        d.paid = total;
        d.cash.posts = true;
        d.cash.at = world.clock.now();
        d.cash.description = [](qint64) { return QStringLiteral("Vente"); };
        d.batchTag = QStringLiteral("test");
        switch (kind) {
        case Kind::Checkout:
            d.movesStock = true;
            d.cash.asksDayWhenEarlier = true;
            break;
        case Kind::Restaurant:
            d.movesStock = true;
            d.unmoved = SaleDraft::Unmoved::Keeps;
            break;
        case Kind::FreeInvoice:
            d.unmoved = SaleDraft::Unmoved::NotTracked;
            d.editWrite = SaleDraft::EditWrite::Update;
            d.cash.ids = SaleDraft::Cash::Ids::FreeInvoice;
            break;
        }
        return d;
    }
};

TEST_P(SaleWriteTest, OneIdSchemeAndOneBatchShape) {
    const Case& c = std::get<1>(GetParam());
    client->resend = c.resend;
    SaleWrite::Questions none;
    QString orderId;
    if (c.oldFreeId) {
        // What the earlier free-invoice save stored: the order and its cash under "free_<id>_<paid>".
        SaleDraft first = draft(c.kind, 4, std::nullopt);
        first.cash.posts = false;
        orderId = await(writer.commit(first, none))->orderId;
        LedgerBatch b(db, QStringLiteral("test"));
        ASSERT_TRUE(Caisse::queueTransactionInBatch(4000, b, "free_" + orderId + "_4000", "Facture libre", {}, world.clock.now(), till));
        await(b.commit(LedgerCommitter(world.guard())));
    } else {
        orderId = await(writer.commit(draft(c.kind, 4, std::nullopt), none))->orderId;
    }
    for (const qint64 units : c.edits) {
        const Map stored = await(db.collection(K::collection).doc(orderId).get()).data();
        SaleDraft edit = draft(c.kind, units, Commande::fromJson(orderId, stored, world.clock));
        // An edit posts at its order's time, before the moment the sale itself was posted.
        edit.cash.at = world.clock.now().addSecs(-60);
        await(writer.commit(edit, none));
    }
    const qint64 unitsAfter = c.edits.empty() ? 4 : c.edits.back();

    const Map order = await(db.collection(K::collection).doc(orderId).get()).data();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.value(K::montantPayer), Value(1000 * unitsAfter));
    const bool tracked = c.kind != Kind::FreeInvoice;
    EXPECT_EQ(order.contains(StockAppliedKeys::qtys), tracked);
    if (tracked) EXPECT_EQ(order.value(StockAppliedKeys::qtys), Value(Map{{"p1", unitsAfter}}));
    EXPECT_EQ(field("produits/p1", "stock"), c.stockAfter);
    // A sale takes its units from the earliest expiry first.
    EXPECT_EQ(field("lots_produits/early", "quantite") + field("lots_produits/late", "quantite"), c.lotsAfter);
    if (tracked) EXPECT_EQ(field("lots_produits/early", "quantite"), 0);

    // The session lists them as they were added, whatever their times.
    std::map<QString, qint64> got, want;
    QStringList gotOrder, wantOrder;
    QSet<QString> distinct;
    const QString suffixed = "free_" + orderId + "_";
    for (const PosTransaction& t : transactions()) {
        distinct.insert(t.transactionId);
        // Each sale edit's transaction carries a suffix of its own, a free invoice's only when
        // its plain id is taken.
        QString id = t.transactionId;
        if (id.startsWith("edit_")) id = id.section('_', 0, -2);
        else if (id.startsWith(suffixed) && id.mid(suffixed.size()).contains('_')) id = id.section('_', 0, -2);
        got[id] += t.amount;
        gotOrder << id;
    }
    EXPECT_EQ(distinct.size(), c.transactions.size());
    qint64 wantTotal = 0;
    for (const Value& w : c.transactions) {
        const QString id = w.toMap().value("id").toString().replace("<id>", orderId);
        want[id] += w.toMap().value("amount").toInt();
        wantOrder << id;
        wantTotal += w.toMap().value("amount").toInt();
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(gotOrder, wantOrder);
    // A batch sent twice counts its transaction once in the session's totals too.
    const Map stored = await(Caisse::find(sessionId(), till).get()).data();
    EXPECT_EQ(stored.value(CaisseKeys::nombreTransactions).toInt(), qint64(c.transactions.size()));
    EXPECT_EQ(Caisse::fromJson(sessionId(), stored, world.clock).expectedBalance(), wantTotal);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Engine, Case>>& info) {
    return engineName({std::get<0>(info.param), info.index}) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Sales, SaleWriteTest,
                         ::testing::Combine(::testing::ValuesIn(testEngines()), ::testing::ValuesIn(cases())), caseName);

}  // namespace

// An edit that swaps its product for another: the first goes back to its shelf and leaves the
// order's record of what it took, so a later trash or edit gives back only the second.
class SaleEditSwapTest : public SaleWriteTest {};

TEST_P(SaleEditSwapTest, AProductTheEditTakesNoMoreLeavesTheRecord) {
    const Map savon{{"id", "p2"}, {"nom", "Savon"}, {"prix_vente", 1000}, {"suivre_stock", true}, {"stock", 5}};
    await(db.collection("produits").doc("p2").set(savon));
    SaleWrite::Questions none;
    const QString orderId = await(writer.commit(draft(Kind::Checkout, 4, std::nullopt), none))->orderId;
    const Map stored = await(db.collection(K::collection).doc(orderId).get()).data();
    SaleDraft edit = draft(Kind::Checkout, 1, Commande::fromJson(orderId, stored, world.clock));
    edit.lines[0].produit = savon;
    edit.items[0].produit = savon;
    edit.cash.at = world.clock.now().addSecs(-60);
    await(writer.commit(edit, none));

    EXPECT_EQ(field("produits/p1", "stock"), 10);
    EXPECT_EQ(field("produits/p2", "stock"), 4);
    const Map order = await(db.collection(K::collection).doc(orderId).get()).data();
    EXPECT_EQ(order.value(StockAppliedKeys::qtys), Value(Map{{"p2", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Sales, SaleEditSwapTest, ::testing::Combine(::testing::ValuesIn(testEngines()), ::testing::Values(cases()[1])),
                         caseName);
