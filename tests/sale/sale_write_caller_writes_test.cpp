// A caller that writes beside the order (another area's record, its links, what the order
// replaces) gets them into the writer's one commit, and a new order's id it chooses itself.
#include "sale/sale_write.h"

#include "app_indexes/application_indexes.h"
#include "cash/cash_world.h"
#include "docdb/forwarding_client.h"
#include "orders/commande_keys.h"
#include "sale/payment_helpers.h"
#include "session/session_user_source.h"
#include "support/pg_test_cluster.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

namespace SWK = CommandeKeys;
using docdb::Map;
using docdb::Value;

// Keeps the paths of each commit, and sends each twice under its id when asked (a lost answer).
class RecordingClient : public docdb::ForwardingClient {
public:
    using ForwardingClient::ForwardingClient;
    bool resend = false;
    // One entry per commit() call, not per delivery: a call that is sent twice is still recorded
    // once.
    std::vector<QStringList> commits;
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        QStringList paths;
        for (const docdb::Write& w : writes) paths << w.path;
        commits.push_back(paths);
        // Both deliveries must carry the same id for the engine to recognise the second as a
        // repeat, so an empty one is replaced before the first send.
        if (operationId.isEmpty()) operationId = QStringLiteral("op-%1").arg(commits.size());
        // The writes are passed as a copy, not moved, because the second send needs them again.
        co_await inner_->commit(writes, operationId);
        if (resend) co_await inner_->commit(writes, operationId);
    }
};

class SaleWriteCallerWritesTest : public ::testing::Test {
protected:
    TestWorld world;
    // Members are built in declaration order, and each of engine, client, db and writer uses the
    // one before it, so this order must be kept.
    std::shared_ptr<docdb::LocalClient> engine = openTestEngine(Engine::Sqlite, world.clock);
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>(engine);
    docdb::Database db{client};
    FixedSessionUserSource session{makeUser("U1", "Awa")};
    SaleWrite writer{db, TestWorld::kv(), world.clock, session, world.guard()};
    Boutique shop = makeShop("B1");
    SaleWrite::Questions none;

    // The writer runs on this engine and not on world.db(), so the indexes have to be declared
    // here.
    SaleWriteCallerWritesTest() { declareApplicationIndexes(*engine); }

    // A one-line invoice for an item whose stock is not followed. The amount goes wholly to paid
    // or wholly to credit: 5000 unpaid means paid 0 and credit 5000.
    SaleDraft invoice(qint64 amount, bool paid) {
        SaleDraft d;
        d.kind = SaleDraft::Kind::FreeInvoice;
        d.shop = shop;
        d.numero = QStringLiteral("0007");
        d.date = world.clock.now();
        d.items = {SaleDraft::Line{"l1", Map{{"id", "l1"}, {"nom", "Loyer"}, {"prix_vente", amount}, {"suivre_stock", false}}, 1, {}, 1, {}}};
        d.amounts = {amount, amount, 0, amount, 0};
        d.paid = paid ? amount : 0;
        d.credit.amount = paid ? 0 : amount;
        d.unmoved = SaleDraft::Unmoved::NotTracked;
        // No cash transaction is posted, so these tests need no open register.
        d.cash.posts = false;
        d.batchTag = QStringLiteral("test");
        return d;
    }
    Map doc(const QString& path) { return await(db.doc(path).get()).data(); }
};

TEST_F(SaleWriteCallerWritesTest, ANewOrderTakesTheCallersIdAndItsWritesInOneCommit) {
    // Two attempts, each delivered twice, make four deliveries of the same order id. They must end
    // as one order with 5000 paid, not a multiple of it.
    client->resend = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SaleDraft d = invoice(5000, true);
        d.orderId = QStringLiteral("immo_t1");
        // status is false although the invoice is fully paid, which shows that the caller's value
        // wins over the one the writer would set.
        d.fields = Map{{SWK::origine, SWK::origineImmobilier}, {SWK::status, false}};
        d.alsoWrites = {LedgerEntry::set(LedgerKind::rent, db.doc("transactions_immobilieres/t1"), Map{{"commande_id", *d.orderId}})};
        const auto saved = await(writer.commit(d, none));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->orderId, "immo_t1");
    }
    // Written again under the same id after a lost answer: still one order.
    EXPECT_EQ(await(db.collection(SWK::collection).get()).size(), 1u);
    EXPECT_EQ(doc("commandes/immo_t1").value(SWK::montantPayer), Value(qint64(5000)));
    // The caller's fields over the kind's own.
    EXPECT_EQ(doc("commandes/immo_t1").value(SWK::origine), Value("immobilier"));
    EXPECT_EQ(doc("commandes/immo_t1").value(SWK::status), Value(false));
    EXPECT_EQ(doc("transactions_immobilieres/t1").value("commande_id"), Value("immo_t1"));
    // Two entries for two attempts: the writer made one commit per sale. Finding both paths in the
    // first entry proves that the order and the caller's record travelled together.
    ASSERT_EQ(client->commits.size(), 2u);
    EXPECT_TRUE(client->commits[0].contains("commandes/immo_t1"));
    EXPECT_TRUE(client->commits[0].contains("transactions_immobilieres/t1"));
}

TEST_F(SaleWriteCallerWritesTest, WithoutAChosenIdTheWriterDrawsOne) {
    const auto saved = await(writer.commit(invoice(5000, true), none));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->orderId.isEmpty());
    // The prefix belongs to ids chosen by the caller, so a drawn id must not carry it.
    EXPECT_FALSE(saved->orderId.startsWith("immo_"));
}

TEST_F(SaleWriteCallerWritesTest, APaymentCarriesTheCallersWritesInItsCommit) {
    const auto saved = await(writer.commit(invoice(5000, false), none));
    ASSERT_TRUE(saved);
    // Forgets the commit that created the order, so that the single entry expected below is the
    // payment's own.
    client->commits.clear();

    OrderPaymentDraft p;
    p.shop = shop;
    // The order was saved with all 5000 on credit, and this entry pays it in full. The map beside
    // it holds fields to change on that order, here its status.
    p.orders = {OrderPaymentDraft::Order{saved->order, PaymentHelpers::buildPaiementEntry("Espèces", 5000, world.clock.now()), 5000, 0,
                                         Map{{SWK::status, true}}}};
    p.cash.posts = false;
    p.awaited = true;
    p.batchTag = QStringLiteral("test");
    // One set and one removal, to show that both kinds of write can ride along. The test never
    // creates commandes/older, so its removal is checked in the commit's paths and not in the
    // store.
    p.alsoWrites = {LedgerEntry::set(LedgerKind::rent, db.doc("transactions_immobilieres/t2"), Map{{"statut", "Payé"}}),
                    LedgerEntry::remove(LedgerKind::order, db.doc("commandes/older"))};
    await(writer.payOrders(p));

    ASSERT_EQ(client->commits.size(), 1u);
    EXPECT_TRUE(client->commits[0].contains("commandes/" + saved->orderId));
    EXPECT_TRUE(client->commits[0].contains("transactions_immobilieres/t2"));
    EXPECT_TRUE(client->commits[0].contains("commandes/older"));
    const Map order = doc("commandes/" + saved->orderId);
    EXPECT_EQ(order.value(SWK::montantPayer), Value(qint64(5000)));
    EXPECT_EQ(order.value(SWK::status), Value(true));
}

}  // namespace
