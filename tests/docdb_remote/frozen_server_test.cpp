// A server that stops answering without going away: the till's first read waits its short
// time and no more, the reads after it answer from the cache at once and the writes queue,
// until the server answers again.
#include "remote_fixture.h"
#include "support/freezing_link.h"
#include "support/wait_until.h"

#include "clock/clock.h"
#include "docdb/local_client.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/sequence_counter.h"
#include "foundation/write_guard_service.h"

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
    // An update of a document the till never saw is not fetched first: it waits in the outbox,
    // and so do the next ones of it (the next sales moving the same stock), none refused here.
    auto write = db.doc("produits/p2").update(Map{{"stock", FieldValue::increment(-1)}});
    ASSERT_TRUE(waitUntil([&] { return till->pendingBatches() == 1; }, "the write queued"));
    auto next = db.doc("produits/p2").update(Map{{"stock", FieldValue::increment(-2)}});
    auto third = db.doc("produits/p2").update(Map{{"stock", FieldValue::increment(-3)}});
    ASSERT_TRUE(waitUntil([&] { return till->pendingBatches() == 3; }, "the later writes queued"));
    EXPECT_FALSE(write.isReady()) << "a frozen server acknowledged a write";
    EXPECT_FALSE(next.isReady() || third.isReady()) << "a later write of an unseen document was refused at once";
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

    link->freeze();
    auto read = db.doc("produits/p1").get();
    linkClock.advance(options.serverReadWaitMs);
    ASSERT_TRUE(waitUntil([&] { return read.isReady(); }, "the read answered from the cache"));
    EXPECT_TRUE(await(std::move(read)).metadata().fromCache);
    ASSERT_TRUE(till->serverAway());
    // Back: the outbox's next send is answered, and reads ask the server again.
    link->thaw();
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

// A listener's first answer lost to a frozen server: the feed carries only what changes from
// where it stands, so the listener asks again once the server is back and shows what was there.
TEST(FrozenServer, AListenersAnswerLostWhileFrozenIsAskedAgain) {
    RemoteTestServer server(RemoteTestServer::openPolicy());
    platform::FakeClock linkClock;
    auto link = std::make_shared<FreezingLink>(server.transport(), linkClock);
    // Sold before this till's feed began: only an answer to the listener brings it.
    await(Database(server.store).doc("commandes/o1").set(Map{{"caissier", Map{{"id", "T2"}}}}));
    auto till = RemoteClient::create(LocalClient::openInMemory(server.clock()), link, RemoteTestServer::fastOptions());
    ASSERT_TRUE(waitUntil([&] { return till->isReachable(); }, "the feed up"));

    link->freeze();
    QuerySpec theirs;
    theirs.collectionPath = "commandes";
    theirs.filters.push_back(Filter{"caissier.id", Filter::Op::Eq, Value("T2")});
    size_t shown = 0;
    const auto id = till->listenQuery(theirs, MetadataChanges::Exclude, [&](const QuerySnapshot& s) { shown = s.docs().size(); },
                                      [](const Error&) {});
    linkClock.advance(RemoteTestServer::fastOptions().requestTimeoutMs);
    link->thaw();
    EXPECT_TRUE(waitUntil([&] { return shown == 1; }, "the order that was there shown"));
    till->removeListener(id);
    await(till->disableNetwork());
}

// A till's first number of a series (its purchase orders', say) drawn while its server is frozen: the
// server's transaction is waited for a sale's time, not its whole request time, and the number
// comes from the cache.
TEST(FrozenServer, ANumberDrawnWhileFrozenWaitsASalesTimeAndComesFromTheCache) {
    static platform::FakeClock clock;  // outlives the requests left on the silent server
    SilentServer silent;
    setNetworkInterfaceSource([] { return std::optional<QList<NetworkInterfaceInfo>>(); });
    auto cache = LocalClient::openInMemory(clock);
    await(Database(cache).doc(SequenceCounter::counterPath("E1", "postes_S1")).set(Map{{SequenceCounter::valueKey, 4}}));
    auto till = RemoteClient::create(cache, std::make_shared<remote::HttpTransport>(silent.url(), [] { return QStringLiteral("t"); }, clock),
                                     RemoteClient::Options());
    // Outlives the test too: the counter's queued increment and the transaction left on the
    // silent server report to it when they end, after the test.
    static WriteGuardService* guard = new WriteGuardService(clock);
    auto drawing = getNextSequenceNumber(Database(till), *guard, "E1", "postes_S1");
    QTest::qWait(100);
    EXPECT_FALSE(drawing.isReady()) << "the server was not asked";
    clock.advance(offline_safe::kBatchWaitMs);
    ASSERT_TRUE(waitUntil([&] { return drawing.isReady(); }, "the number drawn within a sale's wait"));
    EXPECT_EQ(await(std::move(drawing)), 5);
    setNetworkInterfaceSource(nullptr);
    await(till->disableNetwork());
}
