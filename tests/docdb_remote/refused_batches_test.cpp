// A sale the till showed as saved and the server refuses when it is replayed: it leaves the
// view, but stays on the device with the server's reason, through a restart, until a person
// retries it (once its cause is mended) or lets it go.
#include "remote_fixture.h"
#include "support/wait_until.h"

#include "docdb/local_client.h"
#include "foundation/connectivity_indicator.h"
#include "foundation/refused_writes.h"
#include "foundation/server_guard.h"
#include "foundation/write_guard_service.h"

#include <QTemporaryDir>

using namespace docdb;
using docdb::remote::RemoteClient;

namespace {

Write createOf(const QString& path, Map data) {
    Write w;
    w.path = path;
    w.kind = Write::Kind::Create;
    w.data = std::move(data);
    return w;
}

// Sent on its own, its refusal told into refusal; the client keeps the batch itself.
QCoro::Task<void> committing(std::shared_ptr<RemoteClient> c, std::vector<Write> writes, QString operationId,
                             std::shared_ptr<QString> refusal) {
    try {
        co_await c->commit(std::move(writes), std::move(operationId));
    } catch (const Error& e) {
        *refusal = e.code();
    }
}
std::shared_ptr<QString> commitLater(const std::shared_ptr<RemoteClient>& c, std::vector<Write> writes, const QString& operationId) {
    auto refusal = std::make_shared<QString>();
    auto task = committing(c, std::move(writes), operationId, refusal);
    (void)task;
    return refusal;
}

Write incrementOf(const QString& path, const QString& field, qint64 by) {
    Write w;
    w.kind = Write::Kind::Update;
    w.path = path;
    w.data.insert(field, FieldValue::increment(by));
    return w;
}

TEST(RefusedBatches, AReplayedSaleTheServerRefusesIsKeptWithItsReasonAndGoesOnRetry) {
    RemoteTestServer server(RemoteTestServer::openPolicy());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("till.sqlite"));
    await(Database(server.store).doc("produits/p1").set(Map{{"stock", 10}}));
    const std::vector<Write> sale{createOf("commandes/o1", Map{{"numero_commande", "0000261213215703"}, {"total", 500}}),
                                  incrementOf("produits/p1", "stock", -1)};
    {
        auto till = server.device(LocalClient::open(file, server.clock()));
        await(Database(till).doc("produits/p1").get());
        await(till->disableNetwork());
        const auto refusal = commitLater(till, sale, QStringLiteral("sale-1"));
        ASSERT_TRUE(waitUntil([&] { return till->pendingBatches() == 1; }, "the sale queued"));
        // Meanwhile another device wrote an order at that path: the replay is refused.
        await(Database(server.store).doc("commandes/o1").set(Map{{"numero_commande", "other"}}));
        int told = 0;
        till->onRefusedChanged([&] { ++told; });
        await(till->enableNetwork());
        ASSERT_TRUE(waitUntil([&] { return till->pendingBatches() == 0; }, "the replay answered"));
        ASSERT_EQ(till->refusedBatches().size(), 1u);
        const remote::RefusedBatch& kept = till->refusedBatches().front();
        EXPECT_EQ(kept.code, QString(Code::AlreadyExists));
        EXPECT_FALSE(kept.message.isEmpty());
        EXPECT_EQ(kept.operationId, "sale-1");
        ASSERT_EQ(kept.writes.size(), 2u);
        EXPECT_EQ(kept.writes[0].data.value("total"), Value(500));
        EXPECT_GT(kept.refusedAtMs, 0);
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(waitUntil([&] { return *refusal == QString(Code::AlreadyExists); }, "the refusal told to the seller too"));
        EXPECT_EQ(server.store->readNow("produits/p1")->value("stock"), Value(10)) << "nothing of it applied";
        await(till->disableNetwork());
    }
    // Kept through a restart, and shown: the indicator tells it, the screen lists it with the
    // server's reason. The cause mended (the other order moved), the owner's retry applies it.
    QCoreApplication::processEvents();
    auto cache = LocalClient::open(file, server.clock());
    auto till = server.device(cache);
    ASSERT_EQ(till->refusedBatches().size(), 1u) << "the refused sale lost in a restart";
    WriteGuardService guard(server.clock());
    followServer(*till, guard);
    EXPECT_EQ(guard.refusedWrites(), 1);
    EXPECT_EQ(guard.refusedSales(), 1);
    EXPECT_TRUE(currentConnectivityIndicatorLook(guard).text().startsWith(QStringLiteral("1 vente refusée par le serveur")));
    RefusedWrites source(till);
    RefusedWritesState screen(source, guard, true);
    ASSERT_EQ(screen.rows().size(), 1u);
    EXPECT_EQ(screen.rows()[0].title, "Vente 0000261213215703");
    EXPECT_TRUE(screen.rows()[0].reason.endsWith(QStringLiteral("(already-exists)"))) << screen.rows()[0].reason.toStdString();
    const qint64 number = till->refusedBatches().front().number;
    await(Database(server.store).doc("commandes/o1").remove());
    // Once the device sees the other order gone; before, its view refuses the retry itself.
    ASSERT_TRUE(waitUntil([&] { return !cache->readNow("commandes/o1"); }, "the other order gone from the view"));
    EXPECT_FALSE(screen.retry(number + 1));
    ASSERT_TRUE(screen.retry(number));
    EXPECT_TRUE(till->refusedBatches().empty());
    EXPECT_TRUE(screen.rows().empty());
    EXPECT_EQ(guard.refusedWrites(), 0);
    EXPECT_FALSE(currentConnectivityIndicatorLook(guard).refused());
    ASSERT_TRUE(waitUntil([&] { return till->pendingBatches() == 0; }, "the retried sale sent"));
    EXPECT_TRUE(till->refusedBatches().empty()) << "refused again";
    EXPECT_EQ(server.store->readNow("commandes/o1")->value("total"), Value(500));
    EXPECT_EQ(server.store->readNow("produits/p1")->value("stock"), Value(9));

    // Another refused the same way, let go by a person: it leaves them for good.
    await(till->disableNetwork());
    commitLater(till, {createOf("commandes/o2", Map{{"total", 1}})}, QStringLiteral("sale-2"));
    ASSERT_TRUE(waitUntil([&] { return till->pendingBatches() == 1; }, "the second sale queued"));
    await(Database(server.store).doc("commandes/o2").set(Map{{"numero_commande", "other"}}));
    await(till->enableNetwork());
    ASSERT_TRUE(waitUntil([&] { return till->refusedBatches().size() == 1; }, "the second sale refused"));
    EXPECT_EQ(guard.refusedWrites(), 1);
    ASSERT_EQ(screen.rows().size(), 1u);
    EXPECT_FALSE(till->discardRefused(till->refusedBatches().front().number + 1));
    EXPECT_TRUE(screen.discard(till->refusedBatches().front().number));
    EXPECT_TRUE(till->refusedBatches().empty());
    EXPECT_EQ(guard.refusedWrites(), 0);
    till.reset();
    cache.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.device(LocalClient::open(file, server.clock()))->refusedBatches().empty());
}

}  // namespace
