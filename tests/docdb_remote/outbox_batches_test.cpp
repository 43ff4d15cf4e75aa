// The outbox replayed several batches a request: each sale applied once, whatever is lost or
// refused on the way.
#include "remote_fixture.h"
#include "clock/clock.h"

#include "backend/access_rights.h"

using namespace docdb;
using docdb::remote::RemoteClient;

namespace {

// Passes requests on and notes, for each request of batches, the operation ids it carried and
// how many the server applied; loses the answers of the first `lose` of them, as a dropped
// link would (the server applied them, the till never heard).
class CountingTransport : public remote::Transport {
public:
    CountingTransport(std::shared_ptr<remote::Transport> inner, int lose) : inner_(std::move(inner)), lose_(lose) {}
    QCoro::Task<Map> call(QString op, Map body, int timeoutMs) override {
        const bool batches = op == QLatin1String("commits");
        QStringList ids;
        if (batches)
            for (const auto& c : body.value(QStringLiteral("commits")).toArray()) ids << c.toMap().value(QStringLiteral("operation_id")).toString();
        auto task = inner_->call(std::move(op), std::move(body), timeoutMs);
        Map answer = co_await task;
        if (batches) {
            int applied = 0;
            for (const auto& r : answer.value(QStringLiteral("results")).toArray()) applied += r.toMap().contains(QStringLiteral("error")) ? 0 : 1;
            requests.push_back(Request{ids, applied});
            if (lose_ > 0) {
                --lose_;
                throw Error(Code::Unavailable, QStringLiteral("the answer was lost"));
            }
        }
        co_return answer;
    }
    QUrl feedUrl(quint16 port) const override { return inner_->feedUrl(port); }
    QCoro::Task<QString> idToken() override { return inner_->idToken(); }

    struct Request {
        QStringList ids;
        int applied = 0;
    };
    std::vector<Request> requests;

private:
    std::shared_ptr<remote::Transport> inner_;
    int lose_;
};

// Lets everything through but writes under "refuse/", and any write of a caller whose user
// record says "blocked": the rights a batch is judged by are read as it begins.
class RefusingPolicy : public backend::access::Policy {
public:
    void checkRead(const backend::access::Caller&, const QString&, const std::optional<Map>&,
                   const backend::access::Reader&) const override {}
    void checkWrite(const backend::access::Caller& caller, const Write& w, const std::optional<Map>&, const std::optional<Map>&,
                    const backend::access::Reader&) const override {
        if (w.path.startsWith(QLatin1String("refuse/"))) throw Error(Code::PermissionDenied, QStringLiteral("not this one"));
        if (w.path.startsWith(QLatin1String("ventes/")) && caller.rights && caller.rights->record.value("blocked").toBool())
            throw Error(Code::PermissionDenied, QStringLiteral("blocked"));
    }
    QuerySpec scopedQuery(const backend::access::Caller&, QuerySpec q, const backend::access::Reader&,
                          const std::function<QStringList()>&) const override {
        return q;
    }
    Map visibleFields(const QString&, Map data) const override { return data; }
};

Write increment(const QString& path, qint64 by) {
    Write w;
    w.kind = Write::Kind::Update;
    w.path = path;
    w.data.insert(QStringLiteral("n"), FieldValue::increment(by));
    return w;
}

Write setOf(const QString& path, Map data) {
    Write w;
    w.path = path;
    w.data = std::move(data);
    return w;
}

// A sale: its order and one more on the shared counter.
std::vector<Write> sale(int i) { return {setOf(QStringLiteral("ventes/v%1").arg(i), Map{{"i", i}}), increment("compteurs/c", 1)}; }

qint64 counterOn(LocalClient& store) { return store.readNow("compteurs/c").value_or(Map()).value("n").toInt(); }
size_t salesOn(LocalClient& store) { return store.queryNow(QuerySpec{QStringLiteral("ventes")}).size(); }

// A till that has seen the counter, then went offline.
std::shared_ptr<RemoteClient> offlineTill(RemoteTestServer& server, std::shared_ptr<CountingTransport> transport) {
    await(server.store->commit({setOf("compteurs/c", Map{{"n", 0}})}, QString()));
    auto till = RemoteClient::create(LocalClient::openInMemory(server.clock()), std::move(transport), RemoteTestServer::fastOptions());
    await(till->getDocument(QStringLiteral("compteurs/c"), Source::Server));
    await(till->disableNetwork());
    return till;
}

TEST(OutboxBatches, ARequestOfBatchesWhoseAnswerWasLostIsSentAgainAndEachSaleIsAppliedOnce) {
    constexpr int kSales = 12;
    RemoteTestServer server{std::make_shared<const RefusingPolicy>()};
    auto transport = std::make_shared<CountingTransport>(server.transport(), 1);
    auto till = offlineTill(server, transport);
    std::vector<QCoro::Task<void>> waits;
    for (int i = 0; i < kSales; ++i) waits.push_back(till->commit(sale(i), newOperationId()));

    await(till->enableNetwork());
    for (auto& w : waits) EXPECT_EQ(codeOf([&] { await(std::move(w)); }), QString());
    ASSERT_EQ(transport->requests.size(), 2u);
    EXPECT_EQ(transport->requests[0].ids.size(), kSales) << "the whole outbox in one request";
    EXPECT_EQ(transport->requests[1].ids, transport->requests[0].ids) << "sent again as it was, its answer lost";
    EXPECT_EQ(transport->requests[1].applied, kSales) << "acknowledged, each already applied";
    EXPECT_EQ(counterOn(*server.store), kSales);
    EXPECT_EQ(salesOn(*server.store), size_t(kSales));
    const DocumentSnapshot c = await(till->getDocument(QStringLiteral("compteurs/c"), Source::Cache));
    EXPECT_EQ(c.get("n").toInt(), kSales);
    EXPECT_FALSE(c.metadata().hasPendingWrites);
    EXPECT_EQ(till->pendingBatches(), 0);
}

// The refused batch is reported to its writer and leaves the cache; those before it are applied,
// those after it were not tried and go in the next request. Refused by the access check, and by
// the commit itself (an update of a document the server does not hold).
TEST(OutboxBatches, ARefusedBatchInTheMiddleStopsTheRequestAndThoseAfterItGoNext) {
    const struct {
        const char* name;
        std::vector<Write> refused;
        QString code;
    } cases[] = {
        {"refused by the rules", {setOf("refuse/x", Map{{"n", 1}}), increment("compteurs/c", 1)}, Code::PermissionDenied},
        {"refused by the commit", {increment("compteurs/c", 1), increment("compteurs/absent", 1)}, Code::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteTestServer server{std::make_shared<const RefusingPolicy>()};
        auto transport = std::make_shared<CountingTransport>(server.transport(), 0);
        auto till = offlineTill(server, transport);
        std::vector<QCoro::Task<void>> waits;
        for (int i = 0; i < 2; ++i) waits.push_back(till->commit(sale(i), newOperationId()));
        auto refused = till->commit(c.refused, newOperationId());
        for (int i = 2; i < 5; ++i) waits.push_back(till->commit(sale(i), newOperationId()));

        await(till->enableNetwork());
        EXPECT_EQ(codeOf([&] { await(std::move(refused)); }), c.code);
        for (auto& w : waits) EXPECT_EQ(codeOf([&] { await(std::move(w)); }), QString());
        ASSERT_EQ(transport->requests.size(), 2u);
        EXPECT_EQ(transport->requests[0].ids.size(), 6);
        EXPECT_EQ(transport->requests[0].applied, 2);
        EXPECT_EQ(transport->requests[1].ids, transport->requests[0].ids.mid(3)) << "those after it, in the next request";
        EXPECT_EQ(transport->requests[1].applied, 3);
        EXPECT_EQ(counterOn(*server.store), 5) << "the refused batch goes whole, the others once each";
        EXPECT_EQ(salesOn(*server.store), 5u);
        EXPECT_FALSE(server.store->readNow("refuse/x"));
        EXPECT_FALSE(await(till->getDocument(QStringLiteral("refuse/x"), Source::Cache)).exists());
        EXPECT_EQ(await(till->getDocument(QStringLiteral("compteurs/c"), Source::Cache)).get("n").toInt(), 5);
        EXPECT_EQ(till->pendingBatches(), 0);
    }
}

// A batch that changes its user's record is judged by the rights he had; the batch after it in
// the same request, by the rights it left, as it would be in a request of its own.
TEST(OutboxBatches, ABatchAfterOneThatChangesTheCallersRightsIsJudgedByTheNewRights) {
    RemoteTestServer server{std::make_shared<const RefusingPolicy>()};
    auto transport = std::make_shared<CountingTransport>(server.transport(), 0);
    auto till = offlineTill(server, transport);
    Map record = server.store->readNow(QStringLiteral("utilisateurs/") + server.uid).value();
    record.insert(QStringLiteral("blocked"), true);
    auto first = till->commit(sale(0), newOperationId());
    auto block = till->commit({setOf(QStringLiteral("utilisateurs/") + server.uid, record), setOf("ventes/v1", Map{{"i", 1}})},
                              newOperationId());
    auto after = till->commit(sale(2), newOperationId());

    await(till->enableNetwork());
    EXPECT_EQ(codeOf([&] { await(std::move(first)); }), QString());
    EXPECT_EQ(codeOf([&] { await(std::move(block)); }), QString()) << "judged by the rights before it";
    EXPECT_EQ(codeOf([&] { await(std::move(after)); }), QString(Code::PermissionDenied));
    ASSERT_EQ(transport->requests.size(), 1u);
    EXPECT_EQ(transport->requests[0].ids.size(), 3);
    EXPECT_EQ(salesOn(*server.store), 2u);
    EXPECT_EQ(counterOn(*server.store), 1);
}

// Several batches acknowledged by one answer: the view stands on the server's documents as that
// answer gives them, with what is still queued on top, and the queue reads back after a restart.
TEST(DeviceCacheReplay, SeveralBatchesAcknowledgedTogetherLeaveTheServersDocumentWithTheRestOnTop) {
    platform::SystemClock clock;
    remote::DeviceCache cache(LocalClient::openInMemory(clock));
    cache.applyServer({remote::ServerDocument{"compteurs/c", Map{{"n", 10}}, 1}});
    for (int i = 0; i < 4; ++i) cache.enqueue({increment("compteurs/c", -1), setOf(QStringLiteral("ventes/v%1").arg(i), Map{})}, newOperationId());
    const auto n = [&] { return cache.view().readNow("compteurs/c")->value("n").toInt(); };
    ASSERT_EQ(n(), 6);
    // Another till's delivery of 100 came in before the first three.
    const QStringList touched = cache.acknowledge({remote::ServerDocument{"compteurs/c", Map{{"n", 107}}, 5}}, 3);
    EXPECT_EQ(n(), 106);
    EXPECT_EQ(touched.size(), 4);
    EXPECT_EQ(cache.outbox().size(), 1u);
    EXPECT_TRUE(cache.hasPendingWrites("compteurs/c"));
    EXPECT_FALSE(cache.hasPendingWrites("ventes/v2"));
    EXPECT_TRUE(cache.hasPendingWrites("ventes/v3"));
    remote::DeviceCache again(cache.store());
    ASSERT_EQ(again.outbox().size(), 1u);
    EXPECT_EQ(again.outbox().front().writes.at(1).path, "ventes/v3");
    again.acknowledge({remote::ServerDocument{"compteurs/c", Map{{"n", 106}}, 6}}, 1);
    EXPECT_EQ(again.view().readNow("compteurs/c")->value("n").toInt(), 106);
    EXPECT_FALSE(again.hasPendingWrites("compteurs/c"));
}

}  // namespace
