#include "remote_fixture.h"

#include "clock/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <set>

using namespace docdb;
using docdb::remote::RemoteClient;

namespace {

constexpr int kStepMs = 50;

// Passes requests on, or, while down, fails them at once as a refused connection does, and
// notes on the fake clock when each commit and feed request left and when a commit's outcome
// came: the pauses between them are then the till's alone, whatever the network took.
class OutageTransport : public remote::Transport {
public:
    OutageTransport(std::shared_ptr<remote::Transport> inner, platform::Clock& clock) : inner_(std::move(inner)), clock_(clock) {}
    QCoro::Task<Map> call(QString op, Map body, int timeoutMs) override {
        const bool commit = op == QLatin1String("commits");
        if (commit) starts.push_back(clock_.nowMs());
        if (op == QLatin1String("feed")) feedAsks.push_back(clock_.nowMs());
        std::exception_ptr error;
        Map answer;
        try {
            if (down) throw Error(Code::Unavailable, QStringLiteral("the server is down"));
            auto task = inner_->call(std::move(op), std::move(body), timeoutMs);
            answer = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        if (commit) ends.push_back(clock_.nowMs());
        if (error) std::rethrow_exception(error);
        co_return answer;
    }
    QUrl feedUrl(quint16 port) const override { return inner_->feedUrl(port); }
    QCoro::Task<QString> idToken() override { return inner_->idToken(); }

    bool down = false;
    std::vector<qint64> starts, ends, feedAsks;

private:
    std::shared_ptr<remote::Transport> inner_;
    platform::Clock& clock_;
};

// A till with the pauses it ships with, on a fake clock that the test moves in small steps
// while the network and the server run between them.
class RetryPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<RemoteTestServer>(RemoteTestServer::openPolicy(), 3, std::nullopt, QString(), nullptr, &fake);
        RemoteClient::Options o;
        o.heartbeatMs = 600'000;  // the fake clock outruns the network: no heartbeat races it
        o.heartbeatTimeoutMs = 600'000;
        link = std::make_shared<OutageTransport>(server->transport(), fake);
        till = RemoteClient::create(LocalClient::openInMemory(fake), link, o);
        ASSERT_TRUE(runUntil([&] { return till->isReachable(); }, 0));
    }
    void TearDown() override {
        if (till) await(till->disableNetwork());
        till.reset();
        server.reset();
    }

    // Runs until done, moving the fake clock by at most fakeMs (none: only the event loop
    // runs); false if it never came.
    template <typename F>
    bool runUntil(F done, qint64 fakeMs, const std::function<void()>& each = {}) {
        QDeadlineTimer bound(30'000);
        qint64 moved = 0;
        while (!done() && !bound.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (fakeMs > 0) {
                if (moved >= fakeMs) break;
                fake.advance(kStepMs);
                moved += kStepMs;
            }
            if (each) each();
        }
        return done();
    }
    void queueSale() {
        auto task = till->commit({Write{Write::Kind::Set, QStringLiteral("commandes/c1"), Map{{"total", 5000}}, {}}},
                                 newOperationId());
        (void)task;
    }
    void serverDown() {
        link->down = true;
        server->stop();
        ASSERT_TRUE(runUntil([&] { return !till->isReachable(); }, 0));
    }
    void serverBack() {
        server->restart();
        link->down = false;
    }
    bool backInStep() { return till->pendingBatches() == 0 && till->isReachable(); }

    platform::FakeClock fake{QDateTime::currentDateTime()};
    std::unique_ptr<RemoteTestServer> server;
    std::shared_ptr<OutageTransport> link;
    std::shared_ptr<RemoteClient> till;
};

TEST_F(RetryPauseTest, ThroughALongOutagePausesStayShortAndSpreadAndTheTillIsBackSecondsAfterTheServer) {
    serverDown();
    queueSale();
    runUntil([] { return false; }, 90'000);
    const auto& t = *link;
    ASSERT_GE(t.ends.size(), 10u);
    std::set<qint64> capped;
    for (size_t i = 1; i < t.ends.size(); ++i) {
        const qint64 pause = t.starts[i] - t.ends[i - 1];
        EXPECT_LE(pause, RemoteClient::Options().retryMaxMs + kStepMs) << "pause " << i;
        if (i >= 4) capped.insert(pause);
    }
    EXPECT_GE(capped.size(), 2u) << "every till would come back in the same instant";

    serverBack();
    const qint64 back = fake.nowMs();
    const size_t tries = t.starts.size(), asks = t.feedAsks.size();
    ASSERT_TRUE(runUntil([&] { return t.starts.size() > tries && t.feedAsks.size() > asks; }, 10'000));
    const qint64 limit = RemoteClient::Options().retryMaxMs + kStepMs;
    EXPECT_LE(t.starts[tries] - back, limit) << "the server came back, the outbox slept on";
    EXPECT_LE(t.feedAsks[asks] - back, limit) << "the server came back, the feed slept on";
    ASSERT_TRUE(runUntil([&] { return backInStep(); }, 0));
    EXPECT_TRUE(server->store->readNow(QStringLiteral("commandes/c1")));
}

TEST_F(RetryPauseTest, TheNetworkBackSendsAtOnce) {
    serverDown();
    queueSale();
    runUntil([] { return false; }, 30'000);
    ASSERT_EQ(till->pendingBatches(), 1);

    serverBack();
    till->retryNow();
    EXPECT_TRUE(runUntil([&] { return backInStep(); }, 0)) << "it waited for the end of its pause";
    EXPECT_TRUE(server->store->readNow(QStringLiteral("commandes/c1")));
}

}  // namespace
