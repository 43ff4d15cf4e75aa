// A server that stops answering without going away: the till's first read waits its short
// time and no more, the reads after it answer from the cache at once and the writes queue,
// until the server answers again.
#include "remote_fixture.h"
#include "support/wait_until.h"

#include "clock/clock.h"
#include "docdb/local_client.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace docdb;
using docdb::remote::RemoteClient;

namespace {

// Accepts every connection and never writes a byte back: a server process frozen (its sockets
// still taken by the system) or a machine whose database hangs under it.
class SilentServer {
public:
    SilentServer() {
        if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("no port for the silent server");
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

private:
    QTcpServer server_;
};

// Passes requests on; frozen, holds each until its time runs out on clock and then fails it as
// the HTTP transport fails a request nobody answered.
class FreezingLink : public remote::Transport {
public:
    FreezingLink(std::shared_ptr<remote::Transport> inner, platform::Clock& clock) : inner_(std::move(inner)), clock_(clock) {}
    QCoro::Task<Map> call(QString op, Map body, int timeoutMs) override {
        if (frozen) {
            QCoro::Task<void> held = platform::sleepFor(timeoutMs, clock_);
            co_await held;
            throw Error(Code::Unavailable, QStringLiteral("The server did not answer within %1 ms").arg(timeoutMs));
        }
        auto task = inner_->call(std::move(op), std::move(body), timeoutMs);
        co_return co_await task;
    }
    QUrl feedUrl(quint16 port) const override { return inner_->feedUrl(port); }
    QCoro::Task<QString> idToken() override { return inner_->idToken(); }
    bool frozen = false;

private:
    std::shared_ptr<remote::Transport> inner_;
    platform::Clock& clock_;
};

template <typename T>
bool readyWhileTheClockStands(QCoro::Task<T>& task) {
    return waitUntil([&] { return task.isReady(); }, "a read answered without waiting");
}

}  // namespace

TEST(FrozenServer, TheFirstReadWaitsItsShortTimeAndTheRestAnswerAtOnceWithWritesQueued) {
    // Outlives the test: the requests left out on the silent server end (as it goes) after it,
    // and their retries wait on this clock.
    static platform::FakeClock clock;
    SilentServer silent;
    auto cache = LocalClient::openInMemory(clock);
    await(Database(cache).doc("produits/p1").set(Map{{"stock", 7}}));
    auto till = RemoteClient::create(cache, std::make_shared<remote::HttpTransport>(silent.url(), [] { return QStringLiteral("t"); }, clock),
                                     RemoteClient::Options());
    std::vector<bool> told;
    till->onServerAway([&](bool away) { told.push_back(away); });
    Database db(till);

    auto first = db.doc("produits/p1").get();
    QTest::qWait(200);
    EXPECT_FALSE(first.isReady()) << "the first read did not ask the server";
    clock.advance(RemoteClient::Options().serverReadWaitMs);
    ASSERT_TRUE(waitUntil([&] { return first.isReady(); }, "the first read answered from the cache"));
    const DocumentSnapshot cached = await(std::move(first));
    EXPECT_EQ(cached.data().value("stock"), Value(7));
    EXPECT_TRUE(cached.metadata().fromCache);
    EXPECT_TRUE(till->serverAway());
    EXPECT_EQ(told, std::vector<bool>{true});

    // The clock stands from here: nothing below may wait on the server.
    auto again = db.doc("produits/p1").get();
    ASSERT_TRUE(readyWhileTheClockStands(again));
    EXPECT_EQ(await(std::move(again)).data().value("stock"), Value(7));
    auto list = db.collection("produits").get();
    ASSERT_TRUE(readyWhileTheClockStands(list));
    EXPECT_EQ(await(std::move(list)).size(), 1u);
    // An update of a document the till never saw is not fetched first: it waits in the outbox.
    auto write = db.doc("produits/p2").update(Map{{"stock", 3}});
    ASSERT_TRUE(waitUntil([&] { return till->pendingBatches() == 1; }, "the write queued"));
    EXPECT_FALSE(write.isReady()) << "a frozen server acknowledged a write";
    EXPECT_EQ(told, std::vector<bool>{true});
    await(till->disableNetwork());
}

TEST(FrozenServer, TheServersNextAnswerClosesTheBreaker) {
    RemoteTestServer server(RemoteTestServer::openPolicy());
    platform::FakeClock linkClock;
    auto link = std::make_shared<FreezingLink>(server.transport(), linkClock);
    RemoteClient::Options options = RemoteTestServer::fastOptions();
    options.serverReadWaitMs = RemoteClient::Options().serverReadWaitMs;
    options.heartbeatMs = 3'600'000;  // no ping on the feed answers for the server here
    auto till = RemoteClient::create(LocalClient::openInMemory(server.clock()), link, options);
    ASSERT_TRUE(waitUntil([&] { return till->isReachable(); }, "the feed up"));
    std::vector<bool> told;
    till->onServerAway([&](bool away) { told.push_back(away); });
    Database db(till);
    await(db.doc("produits/p1").set(Map{{"stock", 7}}));

    link->frozen = true;
    auto read = db.doc("produits/p1").get();
    linkClock.advance(options.serverReadWaitMs);
    ASSERT_TRUE(waitUntil([&] { return read.isReady(); }, "the read answered from the cache"));
    EXPECT_TRUE(await(std::move(read)).metadata().fromCache);
    ASSERT_TRUE(till->serverAway());

    // Back: the outbox's next send is answered, and reads ask the server again.
    link->frozen = false;
    auto write = db.doc("produits/p1").update(Map{{"stock", 6}});
    ASSERT_TRUE(waitUntil([&] { return write.isReady(); }, "the write acknowledged"));
    await(std::move(write));
    EXPECT_FALSE(till->serverAway());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    await(Database(server.store).doc("produits/p1").update(Map{{"stock", 4}}));
    const DocumentSnapshot fresh = await(db.doc("produits/p1").get());
    EXPECT_FALSE(fresh.metadata().fromCache);
    EXPECT_EQ(fresh.data().value("stock"), Value(4));
    await(till->disableNetwork());
}
