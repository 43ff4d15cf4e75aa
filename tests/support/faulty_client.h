#pragma once

#include "docdb/client.h"

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform {
class Clock;
}

namespace docdb {

// Wraps any client with programmable latency, failures and loss of the server, for tests of
// bounded waits, late failures and cache misses. Delays go through platform::Clock, so a test
// with a FakeClock advances time instead of sleeping.
//
// Latency applies to what would reach the server: Default/Server reads while reachable,
// aggregates, commits, transactions and change-log reads. Reads served from the cache are
// immediate.
//
// Unreachable (setReachable(false), or disableNetwork(), which the inner client never sees):
// - Source::Server reads, aggregates and transactions fail "unavailable";
// - Source::Default reads are served from the inner client with fromCache=true, as the cloud
//   client does offline; a document that is not cached fails "unavailable", a query leaves out
//   the documents that are not cached;
// - commits are applied to the inner client at once (the local cache) but their task stays
//   pending until the server is reachable again; with a commit failure programmed, the task
//   fails after the latency instead (a refusal arriving late; the local change stays).
// Source::Cache reads, reachable or not, fail "unavailable" for what is not cached.
//
// What is cached: under CacheRule::Everything (the default) everything the inner client holds;
// under CacheRule::ReadWhileReachable only documents written through this client and those read
// or returned by a query while reachable, and collections queried while reachable. setCached()
// overrides either rule for one document path or collection path.
class FaultyClient : public Client {
public:
    enum class Kind { DocumentRead, QueryRead, Aggregate, Commit, Transaction, Listen, ChangeLogRead };
    enum class CacheRule { Everything, ReadWhileReachable };

    // clock: the clock to time delays on.
    FaultyClient(std::shared_ptr<Client> inner, platform::Clock& clock);
    ~FaultyClient() override;

    // Every call of the kind waits ms before it runs (0 for none).
    void setLatency(Kind kind, int ms);
    // The next `times` calls of the kind (all of them when negative) fail with error, at once
    // or after the kind's latency. A failing call never reaches the inner client, except an
    // unreachable commit, which is already in the local cache.
    void failWith(Kind kind, Error error, bool afterLatency = false, int times = -1);
    void clearFailure(Kind kind);
    // Listeners already registered receive error and stop, as on a server-side refusal.
    void failActiveListeners(const Error& error);

    void setReachable(bool reachable);
    bool isReachable() const;

    void setCacheRule(CacheRule rule);
    void setCached(const QString& path, bool cached);
    bool isCached(const QString& path) const;

    // Calls received per kind, failed ones included.
    int calls(Kind kind) const;
    void resetCalls();
    // Commits waiting for the server to come back.
    int pendingCommits() const;

    const std::shared_ptr<Client>& inner() const { return inner_; }

    QCoro::Task<DocumentSnapshot> getDocument(QString path, Source source) override;
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec query, Source source) override;
    QCoro::Task<AggregateSnapshot> aggregate(QuerySpec query, std::vector<AggregateField> fields) override;
    QCoro::Task<void> commit(std::vector<Write> writes, QString operationId) override;
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(Transaction&)> body,
                                     int maxAttempts) override;
    // Served by the server: unreachable, it fails "unavailable".
    QCoro::Task<ChangeLogPage> readChanges(ChangeLogQuery query) override;
    ListenerId listenDocument(QString path, MetadataChanges changes, DocumentCallback onNext,
                              ErrorCallback onError) override;
    ListenerId listenQuery(QuerySpec query, MetadataChanges changes, QueryCallback onNext,
                           ErrorCallback onError) override;
    void removeListener(ListenerId id) override;
    QCoro::Task<void> enableNetwork() override;
    QCoro::Task<void> disableNetwork() override;

private:
    struct Fault {
        std::optional<Error> error;
        bool afterLatency = false;
        int times = -1;
        int latencyMs = 0;
    };
    struct Listener {
        ListenerId innerId = 0;
        ErrorCallback onError;
    };
    // State shared with queued callbacks, so that they outlive neither the data nor this client.
    struct Shared {
        bool reachable = true;
        bool alive = true;
        std::map<ListenerId, Listener> listeners;
    };
    class ReachableAwaiter;

    // Counts the call and returns the failure it must report, if any (consuming one use).
    std::optional<Error> takeFailure(Kind kind, bool* afterLatency);
    QCoro::Task<void> delay(Kind kind);
    void markCached(const QString& path);
    bool cachedUnderRule(const QString& path) const;
    ListenerId registerListener(std::function<ListenerId()> subscribe, ErrorCallback onError);
    static ErrorCallback forwardListenerError(std::weak_ptr<Shared> weak, ListenerId id);

    std::shared_ptr<Client> inner_;
    platform::Clock& clock_;
    std::map<Kind, Fault> faults_;
    std::map<Kind, int> calls_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::vector<std::coroutine_handle<>> waitingForServer_;
    CacheRule cacheRule_ = CacheRule::Everything;
    std::set<QString> seenWhileReachable_;
    std::map<QString, bool> cachedOverride_;
    ListenerId nextListener_ = 1;
};

}  // namespace docdb
