// A till tells when its writes wait for a server it cannot reach, whether the server went away
// (the live feed lost) or its requests fail while the link still looks up, and when they are sent.
#include "remote_fixture.h"
#include "support/wait_until.h"

#include <QTest>

using namespace docdb;
using docdb::remote::RemoteClient;

namespace {

// Passes requests on; while failing, its commits end with the given code and no answer, as a
// refused connection ("unavailable") or a request that ran out of time ("deadline-exceeded").
class FailingCommits : public remote::Transport {
public:
    explicit FailingCommits(std::shared_ptr<remote::Transport> inner) : inner_(std::move(inner)) {}
    QCoro::Task<Map> call(QString op, Map body, int timeoutMs) override {
        if (!failWith.isEmpty() && op == QLatin1String("commits")) throw Error(failWith, QStringLiteral("no answer"));
        auto task = inner_->call(std::move(op), std::move(body), timeoutMs);
        co_return co_await task;
    }
    QUrl feedUrl(quint16 port) const override { return inner_->feedUrl(port); }
    QCoro::Task<QString> idToken() override { return inner_->idToken(); }
    QString failWith;

private:
    std::shared_ptr<remote::Transport> inner_;
};

void commitLater(const std::shared_ptr<RemoteClient>& c, const QString& path) {
    auto task = c->commit({Write{Write::Kind::Set, path, Map{{"total", 5000}}, {}}}, newOperationId());
    (void)task;
}

struct Told {
    std::vector<bool> values;
    void follow(RemoteClient& c) {
        c.onWritesWaiting([this](bool w) { values.push_back(w); });
    }
};

}  // namespace

TEST(WritesWaiting, AStoppedServerMakesQueuedWritesWaitUntilItIsBackAndTheyAreSent) {
    RemoteTestServer server(RemoteTestServer::openPolicy());
    auto till = server.connectedDevice();
    Told told;
    told.follow(*till);
    await(Database(till).doc("commandes/c0").set(Map{{"total", 100}}));
    EXPECT_TRUE(told.values.empty()) << "a write the server took at once was told as waiting";

    server.stop();
    ASSERT_TRUE(waitUntil([&] { return !till->isReachable(); }, "the lost server noticed")) << "the lost server went unnoticed";
    EXPECT_FALSE(till->writesWaiting()) << "nothing queued, nothing waits";
    commitLater(till, "commandes/c1");
    EXPECT_TRUE(till->writesWaiting());
    EXPECT_EQ(told.values, std::vector<bool>{true});

    server.restart();
    ASSERT_TRUE(server.settle());
    EXPECT_TRUE(server.store->readNow("commandes/c1"));
    EXPECT_FALSE(till->writesWaiting());
    EXPECT_EQ(told.values, (std::vector<bool>{true, false}));
}

TEST(WritesWaiting, CommitsWithoutAnAnswerWaitWhileTheFeedStaysUp) {
    for (const char* code : {Code::Unavailable, Code::DeadlineExceeded}) {
        SCOPED_TRACE(code);
        RemoteTestServer server(RemoteTestServer::openPolicy());
        auto link = std::make_shared<FailingCommits>(server.transport());
        auto till = RemoteClient::create(LocalClient::openInMemory(server.clock()), link, RemoteTestServer::fastOptions());
        ASSERT_TRUE(waitUntil([&] { return till->isReachable(); }, "the server reachable again"));
        Told told;
        told.follow(*till);

        link->failWith = QString::fromLatin1(code);
        commitLater(till, "commandes/c1");
        ASSERT_TRUE(waitUntil([&] { return till->writesWaiting(); }, "the writes told waiting")) << "a send without answer went untold";
        EXPECT_TRUE(till->isReachable());

        link->failWith.clear();
        till->retryNow();
        ASSERT_TRUE(waitUntil([&] { return till->pendingBatches() == 0; }, "the batches sent"));
        EXPECT_FALSE(till->writesWaiting());
        EXPECT_EQ(told.values.back(), false);
        await(till->disableNetwork());
    }
}
