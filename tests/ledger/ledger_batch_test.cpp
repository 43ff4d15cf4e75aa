// The ledger's batch: a document, its stock and its cash transaction written together or not at
// all, committed once; and the one id scheme, which keeps every form already stored.
#include "ledger/ledger_batch.h"

#include "errors/error.h"
#include "foundation/write_guard_service.h"
#include "ledger/cash_transaction_ids.h"
#include "test_util.h"
#include "test_world.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

// Builds one typical sale as a batch over a small world, then lets each test decide how it is
// committed: for real, against a missing session, or through a fake committer.
class LedgerBatchTest : public ::testing::Test {
protected:
    TestWorld world;
    // Built from the world's guard, so it has to be declared after world: members are initialised
    // in the order of their declaration.
    LedgerCommitter committer{world.guard()};

    // The starting point of the sums below: 10 in stock, and a session with no amount and no
    // transaction.
    LedgerBatchTest() {
        await(world.db().collection("produits").doc("p1").set(Map{{"nom", "Riz"}, {"stock", 10}}));
        await(world.db().collection("caisses").doc("s1").set(Map{{"total_transactions", 0}, {"nombre_transactions", 0}}));
    }
    Map doc(const QString& path) { return await(world.db().doc(path).get()).data(); }
    bool exists(const QString& path) { return await(world.db().doc(path).get()).exists(); }

    // A sale of 3 units paid 3,000 into session s1.
    LedgerBatch sale(const QString& orderId) {
        LedgerBatch batch(world.db(), QStringLiteral("test.sale"));
        batch.set(world.db().collection("commandes").doc(orderId), Map{{"numero_commande", "0001"}});
        // Adding stock is asynchronous, so it is awaited before the batch is handed on; otherwise
        // it could be committed without the stock write. The change is signed: -3 takes three
        // units out.
        await(batch.addStock(std::vector<StockDelta>{{"p1", -3, std::nullopt, false}}, world.guard()));
        batch.addCash(CashTransaction{"s1", CashTransactionIds::sale(orderId), 3000, "Vente", world.clock.now(),
                                      CashTransaction::nextSequence(world.clock.now())});
        return batch;
    }
};

TEST_F(LedgerBatchTest, DocumentStockAndCashCommitTogetherOnce) {
    LedgerBatch batch = sale("o1");
    ASSERT_TRUE(await(batch.commit(committer)));
    EXPECT_EQ(doc("commandes/o1").value("numero_commande"), Value("0001"));
    // 10 in stock less the 3 sold.
    EXPECT_EQ(doc("produits/p1").value("stock"), Value(7));
    // The transaction sits under its session, and its document name is the same id it carries as a
    // field.
    const Map t = doc("caisses/s1/transactions/sale_o1_main");
    EXPECT_EQ(t.value("transactionId"), Value("sale_o1_main"));
    EXPECT_EQ(t.value("amount"), Value(3000));
    EXPECT_EQ(t.value("type"), Value("Vente"));
    EXPECT_TRUE(t.value("timestamp").isTimestamp());
    EXPECT_TRUE(t.value("sequence").isInt());
    // The session's totals move with the transaction: 0 + 3000 for the amount and 0 + 1 for the
    // number.
    EXPECT_EQ(doc("caisses/s1").value("total_transactions"), Value(3000));
    EXPECT_EQ(doc("caisses/s1").value("nombre_transactions"), Value(1));

    // A second commit of the same batch would post the cash twice: refused.
    try {
        // The refusal comes as an exception with a failed precondition code, unlike a failed
        // write, which makes commit() answer false.
        await(batch.commit(committer));
        FAIL() << "committed twice";
    } catch (const dorvik::Error& e) {
        EXPECT_TRUE(dorvik::hasCode(e, QString::fromLatin1(dorvik::Code::FailedPrecondition)));
    }
    // Still 7: a second pass would have brought it to 4.
    EXPECT_EQ(doc("produits/p1").value("stock"), Value(7));
}

TEST_F(LedgerBatchTest, ARefusedBatchKeepsNothingOfIt) {
    // The session is gone: its totals' update refuses the whole batch, order and stock with it.
    await(world.db().collection("caisses").doc("s1").remove());
    // Building the sale succeeds even though the session is missing; the refusal comes only at the
    // commit.
    LedgerBatch batch = sale("o2");
    EXPECT_FALSE(await(batch.commit(committer)));
    EXPECT_FALSE(exists("commandes/o2"));
    // The order and the stock change were valid on their own, so finding neither stored shows that
    // the batch is applied as a whole.
    EXPECT_EQ(doc("produits/p1").value("stock"), Value(10));
    EXPECT_FALSE(exists("caisses/s1/transactions/sale_o2_main"));
}

TEST_F(LedgerBatchTest, AFakeCommitterSeesTheWholeBatchUnderItsTag) {
    QString seenTag;
    int seenWrites = 0;
    // This coroutine records the batch and answers false without writing. It reaches its captures
    // through the lambda object, so the committer has to live until the awaited commit is over.
    const LedgerCommitter fake([&](docdb::WriteBatch b, QString tag) -> QCoro::Task<bool> {
        seenTag = tag;
        seenWrites = b.size();
        co_return false;
    });
    LedgerBatch batch = sale("o3");
    // The batch passes the committer's answer on as its own result.
    EXPECT_FALSE(await(batch.commit(fake)));
    EXPECT_EQ(seenTag, QStringLiteral("test.sale"));
    EXPECT_EQ(seenWrites, 4);  // order, product, transaction, session totals
    EXPECT_FALSE(exists("commandes/o3"));
}

// The forms the tills in the field have stored: a replayed outbox must find the same ids.
TEST(CashTransactionIds, KeepTheFormsAlreadyStored) {
    namespace Ids = CashTransactionIds;
    // Two families of ids. Those without a suffix depend on their arguments alone, so a replay
    // names the same document. Those ending in eight hex digits are for movements that may happen
    // again: saleEdit("o1", 2500) gives edit_o1_2500_ and then a new suffix.
    const struct {
        const char* kind;
        QString id;
        const char* form;
    } cases[] = {
        {"sale", Ids::sale("o1"), "^sale_o1_main$"},
        {"sale edit", Ids::saleEdit("o1", 2500), "^edit_o1_2500_[0-9a-f]{8}$"},
        {"free invoice", Ids::freeInvoice("o1", 2500), "^free_o1_2500$"},
        {"credit payment", Ids::creditPayment("o1", "e7"), "^credit_o1_e7$"},
        {"payment correction", Ids::paymentCorrection("o1", "e7", 900), "^credit_adj_o1_e7_900_[0-9a-f]{8}$"},
        {"payment deletion", Ids::paymentDeletion("o1", "e7"), "^credit_del_o1_e7$"},
        {"trash", Ids::orderTrashed("o1", "main"), "^trash_o1_main_[0-9a-f]{8}$"},
        {"restore", Ids::orderRestored("o1", "0"), "^restore_o1_0_[0-9a-f]{8}$"},
        {"expense", Ids::expense("d1"), "^depense_d1$"},
        {"expense edit", Ids::expenseEdit("d1"), "^depense_edit_d1_[0-9a-f]{8}$"},
        {"expense cancel", Ids::expenseCancel("d1"), "^depense_cancel_d1$"},
        {"account movement", Ids::accountMovement("m1"), "^compte_m1$"},
        {"refund", Ids::refund("o1", "e7"), "^refund_o1_e7$"},
        {"return refund", Ids::returnRefund("rt1"), "^return_rt1$"},
    };
    // The patterns are anchored at both ends, so an added prefix or suffix fails as well as a
    // changed one.
    for (const auto& c : cases)
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.form)).match(c.id).hasMatch()) << c.kind << ": " << c.id.toStdString();
    // Repeatable movements never share an id.
    EXPECT_NE(Ids::saleEdit("o1", 2500), Ids::saleEdit("o1", 2500));
    // Both calls have the same arguments, so only the suffix can tell the ids apart.
    EXPECT_NE(Ids::orderTrashed("o1", "main"), Ids::orderTrashed("o1", "main"));
}

}  // namespace
