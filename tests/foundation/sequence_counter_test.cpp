/*
 * Checks how numbers are drawn from a counter kept per enterprise and series: by a transaction
 * when the server answers, from the local cache otherwise. The first tests run on an in-memory
 * client, wrapped in a fault-injecting one for the failures. The later ones join two hand-written
 * devices to one in-memory server, where offline writes queue up and are replayed on return. What
 * they protect is that the server's counter never goes down and that numbers given by a
 * transaction are never given twice.
 */
#include "foundation/device_helpers.h"
#include "foundation/sequence_counter.h"
#include "foundation/write_guard_service.h"

#include "clock/clock.h"

#include "docdb/local_client.h"
#include "docdb/write_apply.h"
#include "support/faulty_client.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using docdb::Database;
using docdb::Map;
using docdb::Value;

namespace {

// Where an offline increment's refusal would be reported; no test here reads it.
WriteGuardService& guard() {
    // Both statics are built on the first call and then shared by the tests in this process. The
    // clock comes first because the guard is constructed from it, and statics are destroyed in
    // reverse order.
    static platform::SystemClock clock;
    static WriteGuardService g(clock);
    return g;
}

const QString kSeries = QStringLiteral("bons_commande");
const QString kEntreprise = QStringLiteral("E1");
const QString kPath = QStringLiteral("entreprises/E1/compteurs/bons_commande");
const QString kSharedPath = QStringLiteral("sequences/bons_commande");

// Whether the device reports a network interface; restored to the real device afterwards.
struct Interfaces {
    // The source is process-wide, so one instance should be alive at a time: the destructor clears
    // it for whoever comes next, whatever was set before.
    explicit Interfaces(bool up) { set(up); }
    ~Interfaces() { setNetworkInterfaceSource(nullptr); }
    void set(bool up) {
        setNetworkInterfaceSource([up]() -> std::optional<QList<NetworkInterfaceInfo>> {
            // An empty list is a definite answer, "no interface", and differs from the empty
            // optional that the signature also allows.
            if (!up) return QList<NetworkInterfaceInfo>{};
            return QList<NetworkInterfaceInfo>{NetworkInterfaceInfo{"wlan0", true, true, false}};
        });
    }
};

Value storedValue(Database& db, const QString& path = kPath) {
    return await(db.doc(path).get(docdb::Source::Cache)).get("value");
}

TEST(SequenceCounterFormat, PrefixAndSixDigits) {
    using SequenceCounter::formatNumero;
    EXPECT_EQ(formatNumero(SequenceCounter::bonCommandePrefix, 1), "BC000001");
    EXPECT_EQ(formatNumero(SequenceCounter::livraisonFournisseurPrefix, 42), "LF000042");
    EXPECT_EQ(formatNumero("BC", 999999), "BC999999");
    // Six digits is a minimum width. Past 999999 the number grows to seven digits instead of being
    // cut or wrapping round.
    EXPECT_EQ(formatNumero("BC", 1234567), "BC1234567");
}

TEST(SequenceCounter, OnlineStartsAtOneAndCountsUp) {
    Interfaces up(true);
    platform::SystemClock clock;
    Database db(docdb::LocalClient::openInMemory(clock));
    EXPECT_EQ(SequenceCounter::counterPath(kEntreprise, kSeries), kPath);
    EXPECT_EQ(await(getNextSequenceNumber(db, guard(), kEntreprise, kSeries)), 1);
    EXPECT_EQ(storedValue(db), Value(1));
    EXPECT_EQ(await(getNextSequenceNumber(db, guard(), kEntreprise, kSeries)), 2);
    // Another series has its own counter and starts at 1; the next check shows that the first one
    // still stands at 2.
    EXPECT_EQ(await(getNextSequenceNumber(db, guard(), kEntreprise, "livraisons_fournisseur")), 1);
    EXPECT_EQ(storedValue(db), Value(2));
    EXPECT_TRUE(storedValue(db).isInt());
}

// Each enterprise counts on its own, from past the number the former shared counter (an old
// writer's, maybe a text) reached, which stays as it was.
TEST(SequenceCounter, EachEnterpriseStartsPastTheSharedCounter) {
    Interfaces up(true);
    // The old value is tried as an integer and as text, and both must lead to 42.
    for (const Value& shared : {Value(41), Value("41")}) {
        platform::SystemClock clock;
        Database db(docdb::LocalClient::openInMemory(clock));
        await(db.doc(kSharedPath).set(Map{{"value", shared}}));
        EXPECT_EQ(await(getNextSequenceNumber(db, guard(), kEntreprise, kSeries)), 42);
        EXPECT_EQ(await(getNextSequenceNumber(db, guard(), kEntreprise, kSeries)), 43);
        // E2 also gets 42, since the start is taken from the shared counter, which still says 41,
        // and not from what E1 has used.
        EXPECT_EQ(await(getNextSequenceNumber(db, guard(), "E2", kSeries)), 42);
        EXPECT_EQ(storedValue(db), Value(43));
        EXPECT_EQ(storedValue(db, kSharedPath), shared);
    }
}

// Every way the transaction cannot run ends in the cache: next = cached + 1 (or past the
// cached shared counter), and the stored counter moves on by one.
TEST(SequenceCounter, WithoutTheTransactionTheCacheGivesTheNumber) {
    enum class Why { NoInterface, ServerUnreachable, TransactionFails };
    // An empty cached or shared means that document is never written. expected is the number
    // handed out and storedAfter the enterprise's own counter afterwards; the two can differ.
    struct Case { const char* name; Why why; std::optional<Value> cached; qint64 expected; Value storedAfter;
                  std::optional<Value> shared = std::nullopt; };
    // With only the shared "41" present, the number is 42 but the own counter becomes 1, because
    // it moves by one from nothing. Once an own counter exists the shared one no longer counts: 41
    // beside a shared 90 still gives 42. An unreadable "x" is taken as no value, so the count
    // starts at 1.
    const std::vector<Case> cases = {
        {"offline with 41 cached", Why::NoInterface, Value(41), 42, Value(42)},
        {"offline with nothing cached", Why::NoInterface, std::nullopt, 1, Value(1)},
        {"offline with the shared counter cached", Why::NoInterface, std::nullopt, 42, Value(1), Value("41")},
        {"offline with an unreadable counter", Why::NoInterface, Value("x"), 1, Value(1)},
        {"interface up, server unreachable", Why::ServerUnreachable, Value(41), 42, Value(42)},
        {"transaction refused", Why::TransactionFails, Value(41), 42, Value(42), Value(90)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first cause takes the interface away. The other two leave it up, so the code
        // does try the transaction and must recover from its failure.
        Interfaces net(c.why != Why::NoInterface);
        platform::SystemClock clock;
        auto inner = docdb::LocalClient::openInMemory(clock);
        auto faulty = std::make_shared<docdb::FaultyClient>(inner, clock);
        Database db(faulty);
        // The starting documents are written before the fault is switched on, so that the setup
        // itself cannot fail.
        if (c.cached) await(db.doc(kPath).set(Map{{"value", *c.cached}}));
        if (c.shared) await(db.doc(kSharedPath).set(Map{{"value", *c.shared}}));
        if (c.why == Why::ServerUnreachable) faulty->setReachable(false);
        if (c.why == Why::TransactionFails)
            faulty->failWith(docdb::FaultyClient::Kind::Transaction, docdb::Error("aborted", "contention"));

        EXPECT_EQ(await(getNextSequenceNumber(db, guard(), kEntreprise, kSeries)), c.expected);
        // Reads through the inner client, past the fault injection, to see what was really stored
        // while the server still counts as unreachable.
        Database local(inner);
        EXPECT_EQ(storedValue(local), c.storedAfter);
        EXPECT_TRUE(storedValue(local).isInt());
        faulty->setReachable(true);
    }
}

// Two devices share one server, each with its own cache. The "server" is a map of documents;
// a device applies its writes to its cache at once and sends them when online, like the
// cloud client. The history records the counter after every write the server applies.
struct Server {
    std::map<QString, Map> docs;
    std::vector<qint64> counterHistory;

    // Works out the document from the server's current state, not from what the sender believed it
    // to be. An empty result means the document is deleted. Only writes to kPath that leave a
    // document enter the history.
    void apply(const docdb::Write& w) {
        const auto it = docs.find(w.path);
        const std::optional<Map> current = it == docs.end() ? std::nullopt : std::optional<Map>(it->second);
        const std::optional<Map> after = docdb::apply::applyWrite(w, current, docdb::Timestamp{});
        if (after) docs[w.path] = *after; else docs.erase(w.path);
        if (w.path == kPath && after) counterHistory.push_back(after->value("value").toInt());
    }
    std::optional<Map> get(const QString& path) const {
        const auto it = docs.find(path);
        return it == docs.end() ? std::nullopt : std::optional<Map>(it->second);
    }
};

class Device : public docdb::Client {
public:
    explicit Device(std::shared_ptr<Server> server) : server_(std::move(server)) {}

    // Going offline only sets the flag. Coming back replays the queued commits in the order they
    // were made, then refreshes the cache. The refresh must come last, so that the cached
    // documents include this device's own writes as well as the other's.
    void setOnline(bool online) {
        online_ = online;
        if (!online) return;
        for (const auto& writes : pending_)
            for (const auto& w : writes) server_->apply(w);
        pending_.clear();
        // Only paths already in the cache are refreshed; documents the device has never touched
        // stay unknown to it.
        for (auto& [path, doc] : cache_) doc = server_->get(path);
    }

    QCoro::Task<docdb::DocumentSnapshot> getDocument(QString path, docdb::Source source) override {
        // An online read also fills the cache, even when the server has no such document. A later
        // offline read of that path then returns a missing document instead of throwing.
        if (online_ && source != docdb::Source::Cache) cache_[path] = server_->get(path);
        else if (source == docdb::Source::Server || !cache_.count(path))
            throw docdb::Error("unavailable", "Failed to get document from cache");
        co_return docdb::DocumentSnapshot(path, cache_[path], {!online_, false});
    }
    // The cache changes first in both cases, so an offline device sees its own writes at once and
    // its next number moves on.
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString) override {
        for (const auto& w : writes) {
            const std::optional<Map> cur = cache_.count(w.path) ? cache_[w.path] : std::nullopt;
            cache_[w.path] = docdb::apply::applyWrite(w, cur, docdb::Timestamp{});
        }
        if (online_) {
            for (const auto& w : writes) server_->apply(w);
            // The server may have been ahead of the cache, so its result replaces the local guess
            // once the writes are applied.
            for (const auto& w : writes) cache_[w.path] = server_->get(w.path);
        } else {
            // The operations are queued, not the values they gave locally. An increment made on a
            // cached 4 therefore adds one to whatever the server holds at replay time.
            pending_.push_back(std::move(writes));
        }
        co_return;
    }
    // The body reads straight from the server and its writes are applied only after it has
    // finished, so a body that throws changes neither server nor cache. The attempt count is
    // ignored: the body runs once. Offline, the error reaches the caller when the task is awaited.
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(docdb::Transaction&)> body, int) override {
        if (!online_) throw docdb::Error("unavailable", "offline");
        auto server = server_;
        docdb::Transaction tx([server](QString path) -> QCoro::Task<docdb::DocumentSnapshot> {
            co_return docdb::DocumentSnapshot(path, server->get(path), {});
        });
        co_await body(tx);
        for (const auto& w : tx.writes()) server_->apply(w);
        for (const auto& w : tx.writes()) cache_[w.path] = server_->get(w.path);
    }

    // With no co_await or co_return this is an ordinary function, so it throws at the call itself
    // and not when the task is awaited. The same holds for aggregate.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec, docdb::Source) override {
        throw docdb::Error("unimplemented", "queries");
    }
    QCoro::Task<docdb::AggregateSnapshot> aggregate(docdb::QuerySpec, std::vector<docdb::AggregateField>) override {
        throw docdb::Error("unimplemented", "aggregates");
    }
    docdb::ListenerId listenDocument(QString, docdb::MetadataChanges, docdb::DocumentCallback,
                                     docdb::ErrorCallback) override { return 0; }
    docdb::ListenerId listenQuery(docdb::QuerySpec, docdb::MetadataChanges, docdb::QueryCallback,
                                  docdb::ErrorCallback) override { return 0; }
    void removeListener(docdb::ListenerId) override {}
    QCoro::Task<void> enableNetwork() override { co_return; }
    QCoro::Task<void> disableNetwork() override { co_return; }

private:
    std::shared_ptr<Server> server_;
    std::map<QString, std::optional<Map>> cache_;
    std::vector<std::vector<docdb::Write>> pending_;
    bool online_ = true;
};

// Members are initialised in the order declared, and each depends on earlier ones: the server,
// then the devices, then their databases. The interface stays up throughout, so taking a device
// offline makes its transaction fail rather than be skipped.
struct TwoDevices {
    Interfaces net{true};
    std::shared_ptr<Server> server = std::make_shared<Server>();
    std::shared_ptr<Device> a = std::make_shared<Device>(server);
    std::shared_ptr<Device> b = std::make_shared<Device>(server);
    Database dbA{a};
    Database dbB{b};

    qint64 next(Database& db) { return await(getNextSequenceNumber(db, guard(), kEntreprise, kSeries)); }
    qint64 counter() const { return server->get(kPath).value_or(Map{}).value("value").toInt(); }
    // Equal neighbours pass too: the rule is that the counter never falls, not that each write
    // raises it.
    bool counterNeverDecreased() const {
        return std::is_sorted(server->counterHistory.begin(), server->counterHistory.end());
    }
};

bool allDistinct(const std::vector<qint64>& numbers) {
    return std::set<qint64>(numbers.begin(), numbers.end()).size() == numbers.size();
}

TEST(SequenceCounterTwoDevices, ADeviceBehindNeverLowersTheSharedCounter) {
    TwoDevices t;
    std::vector<qint64> online;  // numbers handed out by the transaction, on either device
    for (int i = 0; i < 3; ++i) online.push_back(t.next(t.dbA));
    EXPECT_EQ(t.next(t.dbB), 4);  // B reads the counter once: its cache now says 4
    online.push_back(4);
    t.b->setOnline(false);
    // A takes 5 to 8 while B's cache stays at 4.
    for (int i = 0; i < 4; ++i) online.push_back(t.next(t.dbA));
    ASSERT_EQ(t.counter(), 8);

    // B, offline and four numbers behind, numbers from its cache: unique on B only.
    const qint64 b1 = t.next(t.dbB);
    const qint64 b2 = t.next(t.dbB);
    // A already holds 5 and 6 as well, so b1 and b2 are kept out of the list that must be
    // distinct.
    EXPECT_EQ(b1, 5);
    EXPECT_EQ(b2, 6);
    EXPECT_EQ(t.counter(), 8);

    // Back online, B's writes move the counter on by the two numbers it gave, never back to 6.
    t.b->setOnline(true);
    // The two queued increments take the server from 8 to 9, then to 10.
    EXPECT_EQ(t.counter(), 10);
    EXPECT_TRUE(t.counterNeverDecreased());

    // So no device hands out again a number the transaction already gave.
    for (int i = 0; i < 3; ++i) online.push_back(t.next(t.dbA));
    online.push_back(t.next(t.dbB));
    EXPECT_TRUE(allDistinct(online));
    // The last four numbers are the ones drawn after B's return, 11 to 14. Each must lie above the
    // 10 reached by the replay.
    EXPECT_GT(*std::min_element(online.end() - 4, online.end()), 10);
    EXPECT_EQ(t.counter(), 14);
    EXPECT_TRUE(t.counterNeverDecreased());
}

TEST(SequenceCounterTwoDevices, AFailedTransactionOnADeviceBehindStillMovesTheCounterOn) {
    TwoDevices t;
    EXPECT_EQ(t.next(t.dbB), 1);        // B's cache: 1
    // A takes 2 to 6, which leaves B five numbers behind.
    for (int i = 0; i < 5; ++i) t.next(t.dbA);
    ASSERT_EQ(t.counter(), 6);

    // B has an interface but cannot reach the server: the transaction fails, the cache answers.
    t.b->setOnline(false);
    // B answers its cached 1 plus one, a number A was also given. What must hold is the counter:
    // the replay adds one to 6, giving 7, where writing B's own value would have put it back to 2.
    EXPECT_EQ(t.next(t.dbB), 2);
    t.b->setOnline(true);
    EXPECT_EQ(t.counter(), 7);

    const qint64 afterA = t.next(t.dbA);
    const qint64 afterB = t.next(t.dbB);
    EXPECT_EQ(afterA, 8);
    EXPECT_EQ(afterB, 9);
    EXPECT_TRUE(t.counterNeverDecreased());
}

}  // namespace
