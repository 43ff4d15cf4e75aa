// Each enterprise's commits in its own change log, over PostgreSQL with request workers: a
// device hears exactly its enterprise's changes, in order, and resumes where it stood after a
// reconnection, from a position in its enterprise's log or from one in the shared log before
// that log began; a second server process on the same database hears both enterprises.
#include "backend_fixture.h"
#include "docdb/value_codec.h"
#include "docdb/wire.h"
#include "raw_http_client.h"
#include "support/pg_test_cluster.h"
#include "support/wait_until.h"

#include <QWebSocket>

using docdb::Map;
using docdb::Value;
using docdb::Write;

namespace enterprise_feeds {

// A device's live feed: every entry it is told, in the order told, and where it stands.
struct Device {
    QWebSocket socket;
    bool ready = false;
    qint64 at = 0;  // the position it would resume from
    std::vector<std::pair<qint64, QString>> told;  // sequence, path
    Device(quint16 port, const QString& token, qint64 after) {
        QObject::connect(&socket, &QWebSocket::connected, [this, token, after] {
            socket.sendBinaryMessage(docdb::codec::encodeWire(Value(Map{{"token", token}, {"after", after}})));
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& m) {
            const Map answer = docdb::codec::decodeWire(m).toMap();
            if (answer.value("hello").toBool()) {
                ready = true;
                at = answer.value("last").toInt();
            }
            if (answer.contains("next")) at = answer.value("next").toInt();
            for (const auto& e : answer.value("entries").toArray())
                told.emplace_back(e.toMap().value("sequence").toInt(), e.toMap().value("path").toString());
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/db/feed").arg(port)));
    }
    QStringList paths(const QString& prefix) const {
        QStringList out;
        for (const auto& [seq, path] : told)
            if (path.startsWith(prefix)) out << path;
        return out;
    }
    bool inOrder() const {
        for (size_t i = 1; i < told.size(); ++i)
            if (told[i - 1].first >= told[i].first) return false;
        return true;
    }
};

Write order(const QString& id, const QString& shop) {
    return Write{Write::Kind::Set, "commandes/" + id, Map{{"boutique", Map{{"id", shop}}}, {"numero_commande", id}}, {}};
}

}  // namespace enterprise_feeds

using enterprise_feeds::Device;
using enterprise_feeds::order;

class EnterpriseFeedsTest : public BackendTest {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        settings = testpg::freshSchema();
        db = docdb::LocalClient::openShared(settings, world.clock);
        // A store of the older form, every entry in the shared log: the shops and an order of
        // each enterprise, written before any server put an entry in an enterprise's log.
        for (const auto& [path, data] : std::vector<std::pair<QString, Map>>{
                 {"boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", Map{{"id", "A"}}}}},
                 {"boutiques/sb", Map{{"nom", "Boutique B"}, {"entreprise", Map{{"id", "B"}}}}}})
            await(docdb::Database(db).doc(path).set(data));
        beforeLogs = db->lastSequence();
        await(db->commit({order("old-a", "sa"), order("old-b", "sb")}, {}));
        storeWorkers = 2;
        const docdb::store::PgSettings own = settings;
        platform::Clock* clock = &world.clock;
        openWorkerStore = [own, clock] {
            return docdb::LocalClient::openShared(own, *clock, docdb::LocalClient::OthersCommits::Ignored);
        };
        BackendTest::SetUp();
        ua = makeUser("a@dorvik.test", "secret-a", "A");
        ub = makeUser("b@dorvik.test", "secret-b", "B");
        server.reset();
        startServer(nullptr, true);
        tokens = {{"A", tokenFor(ua)}, {"B", tokenFor(ub)}};
    }
    void TearDown() override {
        second.reset();
        server.reset();
        settlePosted();
    }

    // Orders of both enterprises committed at once through the document API, on the workers.
    void sell(const QString& round, int perEnterprise) {
        std::vector<std::unique_ptr<::RawHttpClient>> sent;
        for (int i = 0; i < perEnterprise; ++i)
            for (const auto& [ent, shop] : {std::pair<QString, QString>{"A", "sa"}, {"B", "sb"}}) {
                const Write w = order(QStringLiteral("%1-%2-%3").arg(round, ent.toLower()).arg(i), shop);
                const QByteArray body = docdb::codec::encodeWire(
                    Value(Map{{"operation_id", docdb::newOperationId()}, {"writes", docdb::Array{Value(docdb::wire::fromWrite(w))}}}));
                auto c = std::make_unique<::RawHttpClient>(quint16(QUrl(server->apiBaseUrl()).port()));
                c->send("POST /db/commit HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " +
                        tokens.value(ent).toLatin1() + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                sent.push_back(std::move(c));
            }
        ASSERT_TRUE(spinUntil([&] { return std::all_of(sent.begin(), sent.end(), [](const auto& c) { return c->closed; }); }));
        for (const auto& c : sent) ASSERT_TRUE(c->received.startsWith("HTTP/1.1 200")) << c->received.left(300).toStdString();
    }
    // The orders of a round of one enterprise, as its devices should hear them.
    static QStringList orders(const QString& round, const QString& ent, int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) out << QStringLiteral("commandes/%1-%2-%3").arg(round, ent.toLower()).arg(i);
        return out;
    }
    QStringList logged(const QString& log, const QString& prefix) {
        docdb::ChangeLogQuery q;
        q.log = log;
        q.limit = 1000;
        QStringList out;
        for (const auto& e : db->readChangesNow(q).entries)
            if (e.path.startsWith(prefix)) out << e.path;
        return out;
    }
    static QStringList sorted(QStringList l) {
        l.sort();
        return l;
    }

    docdb::store::PgSettings settings;
    platform::AuthUser ua, ub;
    QHash<QString, QString> tokens;
    qint64 beforeLogs = 0;
    std::unique_ptr<backend::BackendServer> second;
};

TEST_F(EnterpriseFeedsTest, EachDeviceHearsItsEnterprisesOrdersOnceInOrderAndResumesWhereItStood) {
    constexpr int kOrders = 6;
    const quint16 port = server->feedPort();
    // Positions in the shared log from before either enterprise's log began.
    auto a = std::make_unique<Device>(port, tokens.value("A"), beforeLogs);
    Device b(port, tokens.value("B"), beforeLogs);
    ASSERT_TRUE(spinUntil([&] { return a->ready && b.ready; }));
    sell("r1", kOrders);
    ASSERT_TRUE(spinUntil([&] { return a->paths("commandes/r1-").size() >= kOrders && b.paths("commandes/r1-").size() >= kOrders; }));

    // Each enterprise's orders went in its log, none in the shared one.
    EXPECT_EQ(sorted(logged("A", "commandes/r1-")), orders("r1", "A", kOrders));
    EXPECT_EQ(sorted(logged("B", "commandes/r1-")), orders("r1", "B", kOrders));
    EXPECT_TRUE(logged("", "commandes/r1-").isEmpty());

    // A device away while its enterprise sells comes back where it stood.
    const qint64 stoodAt = a->at;
    a.reset();
    sell("r2", kOrders);
    a = std::make_unique<Device>(port, tokens.value("A"), stoodAt);
    // One that never heard anything since before the logs began.
    Device late(port, tokens.value("A"), beforeLogs);
    sell("r3", kOrders);
    ASSERT_TRUE(spinUntil([&] {
        return a->paths("commandes/r3-").size() >= kOrders && late.paths("commandes/r3-").size() >= kOrders &&
               b.paths("commandes/r3-").size() >= kOrders;
    }));
    settleFor(200);  // anything told twice would come now

    struct Case {
        const char* name;
        const Device* device;
        QStringList heard;  // every order it must hear once, and no other
    };
    const QStringList aR1 = orders("r1", "A", kOrders), aR2 = orders("r2", "A", kOrders), aR3 = orders("r3", "A", kOrders);
    const QStringList bAll = orders("r1", "B", kOrders) + orders("r2", "B", kOrders) + orders("r3", "B", kOrders);
    for (const Case& c : {Case{"A's device, back after a disconnection", a.get(), aR2 + aR3},
                          Case{"A's device from before the logs", &late, QStringList{"commandes/old-a"} + aR1 + aR2 + aR3},
                          Case{"B's device", &b, QStringList{"commandes/old-b"} + bAll}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.device->inOrder()) << "told out of order or twice";
        EXPECT_EQ(sorted(c.device->paths("commandes/")), sorted(c.heard));
    }
}

TEST_F(EnterpriseFeedsTest, ASecondServerOnTheSameDatabaseHearsBothEnterprisesCommits) {
    constexpr int kOrders = 4;
    // The second process: its own store, following the others' commits through the logs.
    auto other = docdb::LocalClient::openShared(settings, world.clock);
    std::unique_ptr<backend::BackendServer> first = std::move(server);
    serverDb = other;
    storeWorkers = 0;
    startServer(nullptr, true);
    second = std::move(server);
    server = std::move(first);
    QSet<QString> heard;  // by the second store's listeners
    docdb::QuerySpec all;
    all.collectionPath = "commandes";
    const auto id = other->listenQuery(
        all, docdb::MetadataChanges::Exclude,
        [&](const docdb::QuerySnapshot& s) {
            for (const auto& d : s.docs()) heard.insert(d.path());
        },
        [](const docdb::Error&) {});
    Device a(second->feedPort(), tokens.value("A"), -1), b(second->feedPort(), tokens.value("B"), -1);
    ASSERT_TRUE(spinUntil([&] { return a.ready && b.ready; }));

    sell("r1", kOrders);
    const QStringList both = orders("r1", "A", kOrders) + orders("r1", "B", kOrders);
    EXPECT_TRUE(spinUntil([&] {
        return std::all_of(both.begin(), both.end(), [&](const QString& p) { return heard.contains(p); });
    }));
    ASSERT_TRUE(spinUntil([&] { return a.paths("commandes/").size() >= kOrders && b.paths("commandes/").size() >= kOrders; }));
    settleFor(200);
    EXPECT_EQ(sorted(a.paths("commandes/")), orders("r1", "A", kOrders)) << "the second server's device of A";
    EXPECT_EQ(sorted(b.paths("commandes/")), orders("r1", "B", kOrders)) << "the second server's device of B";
    EXPECT_TRUE(a.inOrder() && b.inOrder());
    other->removeListener(id);
}
